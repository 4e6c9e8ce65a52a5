#include "airquality/range_figures.h"

#include <algorithm>

#include "airquality/nowcast.h"
#include "airquality/who_guidelines.h"

namespace {

bool starts_before(const HourlyMeans& hour, qint64 at) { return hour.start_msecs < at; }
bool ends_before(qint64 at, const HourlyMeans& hour) { return at < hour.start_msecs; }

// The NowCast of the newest hour of `range` that has one; hours without one are passed over.
std::optional<LatestNowCast> latest_nowcast(std::span<const HourlyMeans> history,
                                            std::span<const HourlyMeans> range, int column,
                                            Pollutant pollutant) {
    if (range.empty()) return std::nullopt;
    for (qint64 hour = range.back().start_msecs; hour >= range.front().start_msecs;
         hour -= MSECS_PER_HOUR) {
        const std::optional<double> value = nowcast(nowcast_hours_at(history, hour, column));
        if (!value) continue;
        return LatestNowCast{hour, truncate_concentration(pollutant, *value),
                             aqi_of(pollutant, *value)};
    }
    return std::nullopt;
}

PollutantSummary summarise(Pollutant pollutant, int column, std::span<const HourlyMeans> history,
                           std::span<const HourlyMeans> range, std::span<const DailyMeans> days) {
    PollutantSummary summary;
    summary.annual_guideline = who_annual_guideline(pollutant);
    summary.days = static_cast<int>(days.size());
    double sum = 0;
    for (const DailyMeans& day : days) {
        if (!day.valid[column] || !day.means[column]) continue;
        const double mean = *day.means[column];
        ++summary.valid_days;
        sum += mean;
        if (is_exceedance_day(pollutant, mean)) ++summary.exceedance_days;
        if (!summary.highest_daily_mean || mean > *summary.highest_daily_mean) {
            summary.highest_daily_mean = mean;
            summary.highest_day_start_msecs = day.start_msecs;
        }
    }
    if (summary.valid_days > 0) {
        summary.mean_of_valid_days = sum / summary.valid_days;
        summary.annual_above = is_above_annual_guideline(pollutant, *summary.mean_of_valid_days);
    }
    summary.annual_indicative = annual_comparison_is_indicative(summary.valid_days);
    for (const HourlyMeans& hour : range) summary.valid_hours += hour.valid[column] ? 1 : 0;
    if (!range.empty()) {
        summary.hours = (range.back().start_msecs - range.front().start_msecs) / MSECS_PER_HOUR + 1;
    }
    summary.latest_nowcast = latest_nowcast(history, range, column, pollutant);
    return summary;
}

}  // namespace

std::span<const HourlyMeans> hours_of_range(std::span<const HourlyMeans> history, qint64 from_msecs,
                                            qint64 to_msecs) {
    const qint64 first_hour = standard_period_start(from_msecs, MSECS_PER_HOUR);
    const auto first = std::lower_bound(history.begin(), history.end(), first_hour, starts_before);
    const auto last = std::upper_bound(first, history.end(), to_msecs, ends_before);
    return {first, last};
}

std::vector<HourFigures> hour_figures(std::span<const HourlyMeans> history,
                                      std::span<const HourlyMeans> range, SeriesSet set) {
    std::vector<HourFigures> hours;
    if (range.empty()) return hours;
    auto next = range.begin();
    for (qint64 hour = range.front().start_msecs; hour <= range.back().start_msecs;
         hour += MSECS_PER_HOUR) {
        HourFigures figures;
        if (next != range.end() && next->start_msecs == hour) {
            figures.means = *next++;
        } else {
            figures.means.start_msecs = hour;
        }
        figures.rating = rate_hour_at(history, hour, set);
        hours.push_back(figures);
    }
    return hours;
}

std::span<const DailyMeans> days_of_range(std::span<const DailyMeans> all_days,
                                          std::span<const HourlyMeans> range) {
    if (range.empty()) return {};
    const qint64 first_day = standard_period_start(range.front().start_msecs, MSECS_PER_DAY);
    const qint64 last_hour = range.back().start_msecs;
    const auto first =
        std::lower_bound(all_days.begin(), all_days.end(), first_day,
                         [](const DailyMeans& day, qint64 at) { return day.start_msecs < at; });
    const auto last =
        std::upper_bound(first, all_days.end(), last_hour,
                         [](qint64 at, const DailyMeans& day) { return at < day.start_msecs; });
    return {first, last};
}

AirQualitySummary summarise_range(std::span<const HourlyMeans> history,
                                  std::span<const HourlyMeans> range,
                                  std::span<const DailyMeans> days, SeriesSet set) {
    AirQualitySummary summary;
    for (const Pollutant pollutant : {Pollutant::Pm2_5, Pollutant::Pm10}) {
        summary.pollutants[pollutant == Pollutant::Pm2_5 ? 0 : 1] =
            summarise(pollutant, pollutant_column(set, pollutant), history, range, days);
    }
    const auto& pm2_5 = summary.of(Pollutant::Pm2_5).latest_nowcast;
    const auto& pm10 = summary.of(Pollutant::Pm10).latest_nowcast;
    if (pm2_5 && pm10 && pm2_5->hour_start_msecs == pm10->hour_start_msecs) {
        summary.latest_aqi = overall_aqi(pm2_5->aqi, pm10->aqi);
    } else if (pm2_5 && (!pm10 || pm2_5->hour_start_msecs > pm10->hour_start_msecs)) {
        summary.latest_aqi = pm2_5->aqi;
    } else if (pm10) {
        summary.latest_aqi = pm10->aqi;
    }
    return summary;
}
