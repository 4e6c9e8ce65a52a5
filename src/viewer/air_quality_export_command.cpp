#include "viewer/air_quality_export_command.h"

#include "airquality/air_quality_csv.h"
#include "airquality/air_quality_report.h"
#include "patterns/pattern_csv.h"
#include "viewer/air_quality_figures.h"
#include "viewer/episode_source.h"
#include "viewer/export_target.h"
#include "viewer/history.h"
#include "viewer/report_page.h"

std::optional<AirQualityExport> air_quality_export_from_name(const QString& name) {
    if (name == QLatin1String("hourly")) return AirQualityExport::Hourly;
    if (name == QLatin1String("daily")) return AirQualityExport::Daily;
    if (name == QLatin1String("report")) return AirQualityExport::Report;
    if (name == QLatin1String("profile")) return AirQualityExport::Profile;
    if (name == QLatin1String("weekly")) return AirQualityExport::Weekly;
    if (name == QLatin1String("episodes")) return AirQualityExport::Episodes;
    if (name == QLatin1String("pdf")) return AirQualityExport::Pdf;
    return std::nullopt;
}

std::optional<QString> write_air_quality_export(const AirQualityExportRequest& request,
                                                const History& history, qint64 offset_secs) {
    AirQualityFigures figures;
    figures.set_correction(request.correction);
    figures.update(history);
    const std::optional<TimeSpan> span = history.span();
    const qint64 from = request.from_msecs.value_or(span ? span->first_msecs : 0);
    const qint64 to = request.to_msecs.value_or(span ? span->last_msecs : 0);
    const qint64 first_hour = standard_period_start(from, MSECS_PER_HOUR, offset_secs);

    ExportTarget target(request.out_path);
    QIODevice* device = target.open();
    if (device == nullptr) return target.error();
    QIODevice& out = *device;
    bool written = false;
    switch (request.kind) {
        case AirQualityExport::Hourly:
            written =
                write_hourly_csv(out, figures.hour_figures(from, to, request.set), request.set,
                                 figures.note());
            break;
        case AirQualityExport::Daily:
            written = write_daily_csv(out, figures.days_of(from, to), request.set, figures.note());
            break;
        case AirQualityExport::Report:
            written = write_air_quality_report(out, figures.report(from, to, request.set));
            break;
        case AirQualityExport::Profile:
            written = write_hour_profile_csv(
                out,
                hour_of_day_profile(figures.hours_between(first_hour, to), request.set,
                                    QTimeZone::systemTimeZone()),
                figures.note());
            break;
        case AirQualityExport::Weekly:
            written =
                write_weekday_profile_csv(out,
                                          weekday_profile(figures.hours_between(first_hour, to),
                                                          request.set, QTimeZone::systemTimeZone()),
                                          figures.note());
            break;
        case AirQualityExport::Episodes:
            written =
                write_episodes_csv(out,
                                   history_episodes(history, request.set, request.threshold,
                                                    offset_secs, from, to, figures.correction()),
                                   figures.note());
            break;
        case AirQualityExport::Pdf:
            written =
                write_report_pdf(out, make_report_page(history, figures, request.set, offset_secs,
                                                       from, to, request.threshold, request.title));
            break;
    }
    if (!written) {
        const QString reason = out.errorString();
        target.cancel();
        return export_error(request.out_path, reason);
    }
    return target.commit();
}
