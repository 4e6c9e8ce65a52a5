#include "viewer/air_quality_view.h"

#include <QCoreApplication>

#include "airquality/aqi.h"
#include "airquality/nowcast.h"

QString show_mode_name(ShowMode mode) {
    switch (mode) {
        case ShowMode::Raw:
            return QCoreApplication::translate("viewer", "Raw readings");
        case ShowMode::Hourly:
            return QCoreApplication::translate("viewer", "Hourly means");
        case ShowMode::Daily:
            return QCoreApplication::translate("viewer", "Daily means");
        case ShowMode::NowCast:
            return QCoreApplication::translate("viewer", "NowCast AQI");
        case ShowMode::Calendar:
            return QCoreApplication::translate("viewer", "Calendar");
        case ShowMode::Profiles:
            return QCoreApplication::translate("viewer", "Profiles");
    }
    return {};
}

std::vector<PeriodPoint> hourly_points(std::span<const HourlyMeans> hours, int column) {
    std::vector<PeriodPoint> points;
    for (const HourlyMeans& hour : hours) {
        if (!hour.means[column]) continue;
        const double start = hour.start_msecs / 1000.0;
        points.push_back({start, start + 3600.0, *hour.means[column], hour.valid[column]});
    }
    return points;
}

std::vector<PeriodPoint> daily_points(std::span<const DailyMeans> days, int column) {
    std::vector<PeriodPoint> points;
    for (const DailyMeans& day : days) {
        if (!day.means[column]) continue;
        const double start = day.start_msecs / 1000.0;
        points.push_back({start, start + 86400.0, *day.means[column], day.valid[column]});
    }
    return points;
}

std::vector<PeriodPoint> nowcast_points(std::span<const HourlyMeans> hours, SeriesSet set,
                                        Pollutant pollutant, qint64 from_msecs) {
    std::vector<PeriodPoint> points;
    if (hours.empty()) return points;
    const int column = pollutant_column(set, pollutant);
    qint64 first = hours.front().start_msecs;
    if (from_msecs > first) {
        first += (from_msecs - first + MSECS_PER_HOUR - 1) / MSECS_PER_HOUR * MSECS_PER_HOUR;
    }
    // Every hour from the first to the last, rows or not: one without rows may have a NowCast.
    for (qint64 hour = first; hour <= hours.back().start_msecs; hour += MSECS_PER_HOUR) {
        const std::optional<double> value = nowcast(nowcast_hours_at(hours, hour, column));
        if (!value) continue;
        const double start = hour / 1000.0;
        points.push_back({start, start + 3600.0, truncate_concentration(pollutant, *value), true});
    }
    return points;
}
