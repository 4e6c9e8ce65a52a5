#include "viewer/view_export.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "viewer/csv_export.h"

std::optional<ExportFormat> export_format_for(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return ExportFormat::Png;
    if (suffix == QLatin1String("svg")) return ExportFormat::Svg;
    if (suffix == QLatin1String("csv")) return ExportFormat::Csv;
    return std::nullopt;
}

namespace {

QString about(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

std::optional<QString> write_csv(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return about(path, QStringLiteral("cannot write: %1").arg(file.errorString()));
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> export_view(LogChart& chart, const LogColumns& columns, const QString& path,
                                   QSize size) {
    const std::optional<ExportFormat> format = export_format_for(path);
    if (!format) {
        return about(path, QStringLiteral("unknown export format (use .png, .svg or .csv)"));
    }
    bool written = false;
    switch (*format) {
        case ExportFormat::Png:
            written = chart.save_png_file(path, size);
            break;
        case ExportFormat::Svg:
            written = chart.save_svg_file(path, size);
            break;
        case ExportFormat::Csv: {
            const QCPRange range = chart.time_range();
            return write_csv(path, csv_text(columns, range.lower, range.upper));
        }
    }
    if (!written) return about(path, QStringLiteral("cannot write the file"));
    return std::nullopt;
}
