#include "airquality/hour_rating.h"

#include "airquality/nowcast.h"
#include "airquality/who_guidelines.h"

HourRating rate_hour_at(std::span<const HourlyMeans> hours, qint64 hour_start, SeriesSet set) {
    HourRating rating;
    rating.nowcast_pm2_5 =
        nowcast(nowcast_hours_at(hours, hour_start, pollutant_column(set, Pollutant::Pm2_5)));
    rating.nowcast_pm10 =
        nowcast(nowcast_hours_at(hours, hour_start, pollutant_column(set, Pollutant::Pm10)));
    if (rating.nowcast_pm2_5) rating.aqi_pm2_5 = aqi_of(Pollutant::Pm2_5, *rating.nowcast_pm2_5);
    if (rating.nowcast_pm10) rating.aqi_pm10 = aqi_of(Pollutant::Pm10, *rating.nowcast_pm10);
    rating.aqi = overall_aqi(rating.aqi_pm2_5, rating.aqi_pm10);
    return rating;
}

HourRating rate_hour(std::span<const HourlyMeans> hours, SeriesSet set) {
    if (hours.empty()) return {};
    return rate_hour_at(hours, hours.back().start_msecs, set);
}

DayRating rate_day(const DailyMeans& day, SeriesSet set) {
    DayRating rating;
    const auto rate = [&](Pollutant pollutant, std::optional<Aqi>& aqi,
                          std::optional<bool>& exceeded) {
        const int column = pollutant_column(set, pollutant);
        if (!day.valid[column] || !day.means[column]) return;
        aqi = aqi_of(pollutant, *day.means[column]);
        exceeded = is_exceedance_day(pollutant, *day.means[column]);
    };
    rate(Pollutant::Pm2_5, rating.aqi_pm2_5, rating.who_pm2_5_exceeded);
    rate(Pollutant::Pm10, rating.aqi_pm10, rating.who_pm10_exceeded);
    rating.aqi = overall_aqi(rating.aqi_pm2_5, rating.aqi_pm10);
    return rating;
}
