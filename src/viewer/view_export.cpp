#include "viewer/view_export.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

#include "viewer/export_target.h"

std::optional<ExportFormat> export_format_for(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return ExportFormat::Png;
    if (suffix == QLatin1String("svg")) return ExportFormat::Svg;
    if (suffix == QLatin1String("csv")) return ExportFormat::Csv;
    return std::nullopt;
}

std::optional<QString> export_csv(const QString& path, const std::vector<CsvSource>& sources,
                                  qint64 from_msecs, qint64 to_msecs,
                                  const std::atomic<bool>* cancel) {
    ExportTarget target(path);
    QIODevice* device = target.open();
    if (device == nullptr) return target.error();
    if (const std::optional<QString> reason =
            write_csv(*device, sources, from_msecs, to_msecs, cancel)) {
        target.cancel();
        return export_error(path, *reason);
    }
    return target.commit();
}

std::optional<QString> export_view(LogChart& chart, const History& history, const QString& path,
                                   QSize size) {
    const std::optional<ExportFormat> format = export_format_for(path);
    if (!format) {
        return export_error(path, QCoreApplication::translate(
                                      "Export", "unknown export format (use .png, .svg or .csv)"));
    }
    if (*format == ExportFormat::Csv) {
        const QCPRange range = chart.time_range();
        const auto from = static_cast<qint64>(std::floor(range.lower * 1000.0));
        const auto to = static_cast<qint64>(std::ceil(range.upper * 1000.0));
        return export_csv(path, csv_sources(history, from, to), from, to);
    }
    ExportTarget target(path);
    QIODevice* device = target.open();
    if (device == nullptr) return target.error();
    const bool drawn = *format == ExportFormat::Png ? chart.write_png(*device, size)
                                                    : chart.write_svg(*device, size);
    if (!drawn) {
        // A failed write says why; a drawing that failed on its own has no reason of the device.
        const QString reason = device->errorString();
        target.cancel();
        return export_error(
            path, QCoreApplication::translate("Export", "cannot write: %1")
                      .arg(reason.isEmpty() || reason == QLatin1String("Unknown error")
                               ? QCoreApplication::translate("Export", "the drawing failed")
                               : reason));
    }
    return target.commit();
}
