#include "viewer/air_quality_export_command.h"

#include <QDir>
#include <QSaveFile>

#include "airquality/air_quality_csv.h"
#include "airquality/air_quality_report.h"
#include "viewer/air_quality_figures.h"
#include "viewer/history.h"

namespace {

QString cannot_write(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

std::optional<AirQualityExport> air_quality_export_from_name(const QString& name) {
    if (name == QLatin1String("hourly")) return AirQualityExport::Hourly;
    if (name == QLatin1String("daily")) return AirQualityExport::Daily;
    if (name == QLatin1String("report")) return AirQualityExport::Report;
    return std::nullopt;
}

std::optional<QString> write_air_quality_export(const AirQualityExportRequest& request,
                                                const History& history, qint64 offset_secs) {
    AirQualityFigures figures;
    figures.update(history, offset_secs);
    const std::optional<TimeSpan> span = history.span();
    const qint64 from = request.from_msecs.value_or(span ? span->first_msecs : 0);
    const qint64 to = request.to_msecs.value_or(span ? span->last_msecs : 0);
    const qint64 first_hour = standard_period_start(from, MSECS_PER_HOUR, offset_secs);

    QSaveFile out(request.out_path);
    if (!out.open(QIODevice::WriteOnly)) return cannot_write(request.out_path, out.errorString());
    bool written = false;
    switch (request.kind) {
        case AirQualityExport::Hourly:
            written = write_hourly_csv(out, figures.hour_figures(from, to, request.set),
                                       request.set, offset_secs);
            break;
        case AirQualityExport::Daily:
            written =
                write_daily_csv(out, figures.days_of(from, to), request.set, offset_secs);
            break;
        case AirQualityExport::Report:
            written =
                write_air_quality_report(out, figures.report(from, to, request.set, offset_secs));
            break;
    }
    if (!written) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return cannot_write(request.out_path, reason);
    }
    if (!out.commit()) return cannot_write(request.out_path, out.errorString());
    return std::nullopt;
}
