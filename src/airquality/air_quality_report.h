#pragma once

#include <QIODevice>
#include <QJsonObject>
#include <span>

#include "airquality/air_quality_note.h"
#include "airquality/air_quality_summary.h"
#include "airquality/sensor_health.h"
#include "airquality/shown_text.h"

// Everything the summary shows for a range, with the rules it follows, as one JSON document.

struct AirQualityReport {
    qint64 from_msecs = 0;
    qint64 to_msecs = 0;
    SeriesSet set = SeriesSet::Atm;
    AirQualitySummary summary;
    std::array<HealthSummary, HEALTH_FINDING_COUNT> health{};
    QString note = uncorrected_note();  // what the values are: uncorrected, or corrected against …
    QString shown_note = uncorrected_note_shown();  // the same on screen
};

// The figures of [from, to] from the hourly means of the whole history (sorted by start), its
// days (each whole, daily_means_of the history) and the health episodes.
AirQualityReport make_air_quality_report(std::span<const HourlyMeans> history,
                                         std::span<const DailyMeans> all_days,
                                         std::span<const HealthEpisode> episodes, SeriesSet set,
                                         qint64 from_msecs, qint64 to_msecs);
// The same, with the summary of the range made already (summarise_range() or in parts).
AirQualityReport make_air_quality_report(const AirQualitySummary& summary,
                                         std::span<const HealthEpisode> episodes, SeriesSet set,
                                         qint64 from_msecs, qint64 to_msecs);

QJsonObject air_quality_report_json(const AirQualityReport& report);

// The days counted, as every view words them: "88 of 90 days, 2 without rows" (valid days of
// all days from the range's first row to its last).
QString valid_days_text(const PollutantSummary& pollutant, int days_without_rows);
// "no rows for 2 days from 2026-02-24 00:00 (the longest), 2 days 5 h in all", or "none";
// times of local standard time.
QString without_rows_text(const TimeWithoutRows& without_rows);

// False when `out` refused the write.
bool write_air_quality_report(QIODevice& out, const AirQualityReport& report);
