#include "viewer/air_quality_export_command.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <span>
#include <vector>

#include "airquality/air_quality_csv.h"
#include "airquality/air_quality_report.h"
#include "airquality/nowcast.h"
#include "airquality/sensor_health_visitor.h"
#include "logfile/log_messages.h"
#include "logfile/recording_scan.h"

namespace {

// The hourly means of the hours that start in [from, to].
std::vector<HourlyMeans> hourly_means_between(const RecordingRollups& rollups, qint64 from_msecs,
                                              qint64 to_msecs) {
    std::vector<HourlyMeans> hours;
    const RollupLevel& level = rollups.level(RollupResolution::Hour);
    const qint64 interval = rollups.spacing.interval_msecs();
    for (const RollupBucket& bucket : level.buckets) {
        if (bucket.start_msecs < from_msecs || bucket.start_msecs > to_msecs) continue;
        PeriodSums sums;
        sums.start_msecs = bucket.start_msecs;
        sums.rows = bucket.rows;
        for (int i = 0; i < PM_SERIES_COUNT; ++i) {
            sums.counts[i] = bucket.counts[i];
            sums.sums[i] = bucket.sums[i];
        }
        hours.push_back(hourly_means(sums, interval));
    }
    return hours;
}

AirQualityExportFailure cannot_write(const QString& path, const QString& reason) {
    return {QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason), 1};
}

}  // namespace

std::optional<AirQualityExport> air_quality_export_from_name(const QString& name) {
    if (name == QLatin1String("hourly")) return AirQualityExport::Hourly;
    if (name == QLatin1String("daily")) return AirQualityExport::Daily;
    if (name == QLatin1String("report")) return AirQualityExport::Report;
    return std::nullopt;
}

std::optional<AirQualityExportFailure> write_air_quality_export(
    const AirQualityExportRequest& request) {
    const qint64 offset = standard_offset_secs();
    const ScannedRecording scanned =
        scan_recording(request.log_path, offset, sensor_health_visitor_factory());
    if (scanned.error) return AirQualityExportFailure{*scanned.error, 2};
    const RecordingRollups& rollups = scanned.rollups;
    if (rollups.rows == 0 && QFileInfo(request.log_path).size() == 0) {
        return AirQualityExportFailure{log_empty_message(request.log_path), 2};
    }

    const qint64 from = request.from_msecs.value_or(rollups.first_msecs);
    const qint64 to = request.to_msecs.value_or(rollups.last_msecs);
    // The hours before the range are read too: the NowCast of its first hours looks back 11 hours.
    const qint64 first_hour = standard_period_start(from, MSECS_PER_HOUR, offset);
    const std::vector<HourlyMeans> with_lead_in =
        hourly_means_between(rollups, first_hour - (NOWCAST_HOURS - 1) * MSECS_PER_HOUR, to);
    const auto range_start =
        std::find_if(with_lead_in.begin(), with_lead_in.end(),
                     [&](const HourlyMeans& hour) { return hour.start_msecs >= first_hour; });
    const std::span<const HourlyMeans> hours(range_start, with_lead_in.end());

    QSaveFile out(request.out_path);
    if (!out.open(QIODevice::WriteOnly)) return cannot_write(request.out_path, out.errorString());
    bool written = false;
    switch (request.kind) {
        case AirQualityExport::Hourly:
            written = write_hourly_csv(out, with_lead_in, request.set, offset, first_hour);
            break;
        case AirQualityExport::Daily:
            written = write_daily_csv(out, daily_means_of(hours, offset), request.set, offset);
            break;
        case AirQualityExport::Report: {
            const auto& health = static_cast<const SensorHealthVisitor&>(*scanned.visitor);
            const QList<HealthEpisode> episodes = health.tracker().episodes();
            written = write_air_quality_report(
                out, make_air_quality_report(hours, episodes, request.set, from, to, offset));
            break;
        }
    }
    if (!written) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return cannot_write(request.out_path, reason);
    }
    if (!out.commit()) return cannot_write(request.out_path, out.errorString());
    return std::nullopt;
}
