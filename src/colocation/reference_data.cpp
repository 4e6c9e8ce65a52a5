#include "colocation/reference_data.h"

#include <algorithm>
#include <map>

#include "airquality/period_sums.h"

namespace {

// Values this far apart or more are daily values; from 55 minutes on they are hourly ones.
constexpr qint64 DAILY_SPACING_MSECS = 20 * MSECS_PER_HOUR;
constexpr qint64 HOURLY_SPACING_MSECS = 55 * 60'000;

// The median spacing of the distinct times of the file; an hour when there is no second time.
qint64 spacing_of(const std::vector<StampedValue>& sorted) {
    std::vector<qint64> steps;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const qint64 step = sorted[i].stamp_msecs - sorted[i - 1].stamp_msecs;
        if (step > 0) steps.push_back(step);
    }
    if (steps.empty()) return MSECS_PER_HOUR;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

struct HourSums {
    double sum = 0;
    qint64 count = 0;
};

}  // namespace

QString pollutant_key(Pollutant pollutant) {
    return pollutant == Pollutant::Pm2_5 ? QStringLiteral("pm2_5") : QStringLiteral("pm10");
}

void place_reference_values(std::vector<StampedValue> values, StampMarks marks, qint64 offset_secs,
                            ReferenceData& reference) {
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.stamp_msecs < b.stamp_msecs; });
    const qint64 spacing = spacing_of(values);
    reference.spacing_msecs = spacing;
    reference.daily_only = spacing >= DAILY_SPACING_MSECS;
    const qint64 shift = marks == StampMarks::End ? spacing : 0;

    std::map<qint64, HourlyMeans> hours;
    const auto hour_at = [&hours](qint64 start) -> HourlyMeans& {
        HourlyMeans& hour = hours[start];
        hour.start_msecs = start;
        return hour;
    };
    for (const Pollutant pollutant : POLLUTANTS) {
        const int index = pollutant_index(pollutant);
        const int column = pollutant_column(REFERENCE_COLUMNS, pollutant);
        std::map<qint64, HourSums> fine;
        qint64 last_stamp = 0;
        std::optional<qint64> last_period;
        bool first = true;
        for (const StampedValue& value : values) {
            if (value.pollutant != pollutant) continue;
            if (!first && value.stamp_msecs == last_stamp) {
                ++reference.skipped.duplicates;
                continue;
            }
            first = false;
            last_stamp = value.stamp_msecs;
            const qint64 start = value.stamp_msecs - shift;
            if (spacing < HOURLY_SPACING_MSECS) {
                HourSums& sums = fine[standard_period_start(start, MSECS_PER_HOUR, offset_secs)];
                sums.sum += value.value;
                ++sums.count;
                ++reference.values[index];
                continue;
            }
            // An hourly or daily value belongs to the period that holds the middle of its
            // interval, so a station a few minutes off the hour still lands in the right one.
            const qint64 period = reference.daily_only ? MSECS_PER_DAY : MSECS_PER_HOUR;
            const qint64 key =
                standard_period_start(start + std::min(spacing, period) / 2, period, offset_secs);
            if (last_period == key) {
                ++reference.skipped.duplicates;
                continue;
            }
            last_period = key;
            ++reference.values[index];
            if (reference.daily_only) {
                reference.days[index].push_back({key, value.value});
            } else {
                HourlyMeans& hour = hour_at(key);
                hour.means[column] = value.value;
                hour.coverage[column] = 1.0;
                hour.valid[column] = true;
            }
        }
        for (const auto& [start, sums] : fine) {
            HourlyMeans& hour = hour_at(start);
            hour.means[column] = sums.sum / static_cast<double>(sums.count);
            const qint64 measured = sums.count * spacing;
            hour.coverage[column] = hourly_coverage(measured);
            hour.valid[column] = is_valid_hour(measured);
            if (!hour.valid[column]) ++reference.skipped.incomplete_hours;
        }
    }
    reference.hours.clear();
    reference.hours.reserve(hours.size());
    for (auto& [start, hour] : hours) reference.hours.push_back(hour);
}
