#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <span>
#include <vector>

#include "airquality/air_quality_summary.h"
#include "airquality/series_choice.h"
#include "patterns/profiles.h"
#include "viewer/air_quality_view.h"
#include "viewer/history_points.h"

class History;
class QWidget;

// The viewer's charts as screen readers know them: each a graphic, named and described by its
// widget's accessible name and description, which say what it shows.

// Makes every QCustomPlot and the profiles a graphic to assistive technology; once, before a
// chart is shown.
void install_chart_accessibility();

// One series as a description tells of it.
struct DescribedSeries {
    QString name;  // "ATM PM2.5"
    SeriesSummary summary;
    std::optional<double> latest;
};

// "2026-07-01 10:00 to 12:00. ATM PM2.5: lowest 8.0, mean 19.3, highest 90.0, latest 8.0 µg/m³.
// …", then `more` (the latest NowCast, say); local times, numbers as printed everywhere.
QString chart_description(qint64 from_msecs, qint64 to_msecs,
                          const std::vector<DescribedSeries>& series, const QString& more = {});

// Sets the description only when it changed: a screen reader hears of every change.
void describe_chart(QWidget* chart, const QString& description);

// The mean of `column` over the newest minute of [from, to] that holds a value of it, from the
// minute rollups (a search, no rows read); nullopt without one.
std::optional<double> latest_minute_mean(const History& history, int column, qint64 from_msecs,
                                         qint64 to_msecs);

// The air-quality chart's description: for PM2.5 and PM10 of `set`, the hourly means (or, in the
// daily view, the daily means) of [from, to] that have a value, and the latest NowCast of the
// range with its AQI category. `hours` and `days` sorted by start.
QString air_quality_chart_description(ShowMode mode, SeriesSet set,
                                      std::span<const HourlyMeans> hours,
                                      std::span<const DailyMeans> days,
                                      const AirQualitySummary& summary, qint64 from_msecs,
                                      qint64 to_msecs);

// The profiles' description: for PM2.5 and PM10, the hour of day and the weekday with the
// highest mean and those means ("PM2.5: highest on average at 18:00 (35.2 µg/m³) and on
// Tuesday (20.1 µg/m³)."), from the 24 hour-of-day bins of all days and the 7 weekday bins.
QString profile_description(std::span<const ProfileBin> hours,
                            std::span<const ProfileBin> weekdays);
