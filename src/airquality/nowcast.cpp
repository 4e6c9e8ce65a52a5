#include "airquality/nowcast.h"

#include <algorithm>
#include <cmath>

std::optional<double> nowcast_weight(const NowCastHours& hours) {
    std::optional<double> lowest;
    std::optional<double> highest;
    for (const std::optional<double>& c : hours) {
        if (!c) continue;
        lowest = lowest ? std::min(*lowest, *c) : *c;
        highest = highest ? std::max(*highest, *c) : *c;
    }
    if (!highest) return std::nullopt;
    if (*highest <= 0) return 1.0;
    return std::max(*lowest / *highest, 0.5);
}

std::optional<double> nowcast(const NowCastHours& hours) {
    const int recent_valid = static_cast<int>(std::count_if(
        hours.begin(), hours.begin() + 3, [](const auto& c) { return c.has_value(); }));
    if (recent_valid < 2) return std::nullopt;
    const double w = *nowcast_weight(hours);
    double weighted = 0;
    double weights = 0;
    double power = 1;  // w^(i−1)
    for (const std::optional<double>& c : hours) {
        if (c) {
            weighted += power * *c;
            weights += power;
        }
        power *= w;
    }
    return weighted / weights;
}

NowCastHours nowcast_hours_at(std::span<const HourlyMeans> hours, qint64 hour_start, int column) {
    NowCastHours window;
    const auto end =
        std::upper_bound(hours.begin(), hours.end(), hour_start,
                         [](qint64 at, const HourlyMeans& hour) { return at < hour.start_msecs; });
    for (auto hour = std::make_reverse_iterator(end); hour != hours.rend(); ++hour) {
        const qint64 back = (hour_start - hour->start_msecs) / MSECS_PER_HOUR;
        if (back >= NOWCAST_HOURS) break;
        if (hour->valid[column]) window[back] = hour->means[column];
    }
    return window;
}

NowCastHours nowcast_hours(std::span<const HourlyMeans> hours, int column) {
    if (hours.empty()) return {};
    return nowcast_hours_at(hours, hours.back().start_msecs, column);
}
