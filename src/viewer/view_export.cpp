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

std::optional<QString> write_csv_text(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return about(path, QStringLiteral("cannot write: %1").arg(file.errorString()));
    }
    return std::nullopt;
}

}  // namespace

LogColumns copy_rows_between(const LogColumns& columns, double from, double to) {
    const auto [first, last] = columns.rows_between(from, to);
    LogColumns copy;
    copy.seconds.assign(columns.seconds.begin() + first, columns.seconds.begin() + last);
    copy.indexes.assign(columns.indexes.begin() + first, columns.indexes.begin() + last);
    for (std::size_t i = 0; i < copy.values.size(); ++i) {
        copy.values[i].assign(columns.values[i].begin() + first, columns.values[i].begin() + last);
    }
    return copy;
}

std::optional<QString> write_csv_file(const QString& path, const LogColumns& rows) {
    if (rows.empty()) return write_csv_text(path, csv_text(rows, 0, 0));
    return write_csv_text(path, csv_text(rows, rows.seconds.front(), rows.seconds.back()));
}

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
            return write_csv_file(path, copy_rows_between(columns, range.lower, range.upper));
        }
    }
    if (!written) return about(path, QStringLiteral("cannot write the file"));
    return std::nullopt;
}
