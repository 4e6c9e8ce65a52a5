#include "airquality/daily_means.h"

DailyMeans daily_means(qint64 day_start_msecs, std::span<const HourlyMeans> hours_of_day) {
    DailyMeans day;
    day.start_msecs = day_start_msecs;
    std::array<double, PM_SERIES_COUNT> sums{};
    for (const HourlyMeans& hour : hours_of_day) {
        for (int i = 0; i < PM_SERIES_COUNT; ++i) {
            if (!hour.valid[i] || !hour.means[i]) continue;
            ++day.valid_hours[i];
            sums[i] += *hour.means[i];
        }
    }
    for (int i = 0; i < PM_SERIES_COUNT; ++i) {
        if (day.valid_hours[i] > 0) day.means[i] = sums[i] / day.valid_hours[i];
        day.valid[i] = day.valid_hours[i] >= MIN_VALID_HOURS_PER_DAY;
    }
    return day;
}

namespace {

template <typename DayStart>
QList<DailyMeans> days_of(std::span<const HourlyMeans> hours, DayStart day_start) {
    QList<DailyMeans> days;
    std::size_t first = 0;
    while (first < hours.size()) {
        const qint64 day = day_start(hours[first].start_msecs);
        std::size_t end = first + 1;
        while (end < hours.size() && hours[end].start_msecs < day + MSECS_PER_DAY) ++end;
        days.append(daily_means(day, hours.subspan(first, end - first)));
        first = end;
    }
    return days;
}

}  // namespace

QList<DailyMeans> daily_means_of(std::span<const HourlyMeans> hours, qint64 offset_secs) {
    return days_of(hours, [offset_secs](qint64 msecs) {
        return standard_period_start(msecs, MSECS_PER_DAY, offset_secs);
    });
}

QList<DailyMeans> daily_means_of(std::span<const HourlyMeans> hours) {
    return days_of(hours, [](qint64 msecs) { return standard_period_start(msecs, MSECS_PER_DAY); });
}
