#include "patterns/profiles.h"

#include <algorithm>
#include <numeric>

#include "patterns/local_day.h"
#include "patterns/percentile.h"

namespace {

ProfileStats stats_of(std::vector<double>& values) {
    ProfileStats stats;
    stats.hours = static_cast<int>(values.size());
    if (values.empty()) return stats;
    std::sort(values.begin(), values.end());
    stats.mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    stats.p25 = percentile_of_sorted(values, 0.25);
    stats.p75 = percentile_of_sorted(values, 0.75);
    return stats;
}

// Groups the valid hourly means by `group_of` (−1: left out) into `bins` groups.
template <typename GroupOf>
std::vector<ProfileBin> profile(std::span<const HourlyMeans> hours, SeriesSet set, int bins,
                                GroupOf group_of) {
    std::array<std::vector<std::vector<double>>, 2> values;
    for (auto& per_pollutant : values) per_pollutant.resize(bins);
    for (const HourlyMeans& hour : hours) {
        const int group = group_of(hour.start_msecs);
        if (group < 0) continue;
        for (const Pollutant pollutant : {Pollutant::Pm2_5, Pollutant::Pm10}) {
            const int column = pollutant_column(set, pollutant);
            if (!hour.valid[column] || !hour.means[column]) continue;
            values[pollutant == Pollutant::Pm2_5 ? 0 : 1][group].push_back(*hour.means[column]);
        }
    }
    std::vector<ProfileBin> profile(bins);
    for (int p = 0; p < 2; ++p) {
        for (int bin = 0; bin < bins; ++bin) profile[bin].pollutants[p] = stats_of(values[p][bin]);
    }
    return profile;
}

}  // namespace

std::vector<ProfileBin> hour_of_day_profile(std::span<const HourlyMeans> hours, SeriesSet set,
                                            const QTimeZone& zone, DayKind days) {
    const LocalClock clock(zone);
    return profile(hours, set, 24, [&](qint64 msecs) {
        if (days != DayKind::All) {
            const bool weekend = clock.weekday(msecs) >= 5;
            if (weekend != (days == DayKind::Weekends)) return -1;
        }
        return clock.hour_of_day(msecs);
    });
}

std::vector<ProfileBin> weekday_profile(std::span<const HourlyMeans> hours, SeriesSet set,
                                        const QTimeZone& zone) {
    const LocalClock clock(zone);
    return profile(hours, set, 7, [&](qint64 msecs) { return clock.weekday(msecs); });
}
