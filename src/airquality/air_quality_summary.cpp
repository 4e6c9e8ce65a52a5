#include "airquality/air_quality_summary.h"

#include "airquality/nowcast.h"
#include "airquality/who_guidelines.h"

namespace {

// The NowCast of the latest hour that has one; hours that have none are passed over.
std::optional<LatestNowCast> latest_nowcast(std::span<const HourlyMeans> hours, int column,
                                            Pollutant pollutant) {
    for (std::size_t end = hours.size(); end > 0; --end) {
        const std::span<const HourlyMeans> upto =
            hours.first(end).last(std::min<std::size_t>(end, NOWCAST_HOURS));
        const std::optional<double> value = nowcast(nowcast_hours(upto, column));
        if (!value) continue;
        return LatestNowCast{hours[end - 1].start_msecs, truncate_concentration(pollutant, *value),
                             aqi_of(pollutant, *value)};
    }
    return std::nullopt;
}

PollutantSummary summarise(Pollutant pollutant, int column, std::span<const HourlyMeans> hours,
                           std::span<const DailyMeans> days, qint64 hours_in_range) {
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
    if (summary.valid_days > 0) summary.mean_of_valid_days = sum / summary.valid_days;
    summary.annual_indicative = annual_comparison_is_indicative(summary.valid_days);
    for (const HourlyMeans& hour : hours) summary.valid_hours += hour.valid[column] ? 1 : 0;
    summary.hours = hours_in_range;
    summary.latest_nowcast = latest_nowcast(hours, column, pollutant);
    return summary;
}

}  // namespace

qint64 hours_spanned(qint64 from_msecs, qint64 to_msecs, qint64 offset_secs) {
    if (to_msecs < from_msecs) return 0;
    return (standard_period_start(to_msecs, MSECS_PER_HOUR, offset_secs) -
            standard_period_start(from_msecs, MSECS_PER_HOUR, offset_secs)) /
               MSECS_PER_HOUR +
           1;
}

AirQualitySummary summarise_air_quality(std::span<const HourlyMeans> hours,
                                        std::span<const DailyMeans> days, SeriesSet set,
                                        qint64 hours_in_range) {
    AirQualitySummary summary;
    for (const Pollutant pollutant : {Pollutant::Pm2_5, Pollutant::Pm10}) {
        summary.pollutants[pollutant == Pollutant::Pm2_5 ? 0 : 1] =
            summarise(pollutant, pollutant_column(set, pollutant), hours, days, hours_in_range);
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
