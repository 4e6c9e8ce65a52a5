#include "live_recording/air_quality_tracker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <vector>

#include "airquality/air_quality_note.h"
#include "airquality/aqi.h"
#include "airquality/hour_rating.h"
#include "airquality/hourly_means.h"
#include "airquality/printed_number.h"
#include "airquality/standard_time_text.h"
#include "live_recording/local_time_text.h"

namespace {

constexpr qint64 MINUTE_MSECS = 60'000;
constexpr int HOURS_KEPT = 25;
constexpr int MEAN_HOURS = 24;
// Health findings are told for the last hour; episodes are kept a little longer than that.
constexpr qint64 HEALTH_MSECS = MSECS_PER_HOUR;

QJsonValue number_or_null(const std::optional<double>& value, int decimals) {
    if (!value || !std::isfinite(*value)) return QJsonValue::Null;
    return rounded(*value, decimals);
}

QJsonValue aqi_value(const std::optional<Aqi>& aqi) {
    if (!aqi || !aqi->value) return QJsonValue::Null;
    return *aqi->value;
}

QJsonValue category(const std::optional<Aqi>& aqi) {
    if (!aqi) return QJsonValue::Null;
    return aqi_category_name(aqi->category);
}

}  // namespace

AirQualityTracker::AirQualityTracker(SeriesSet set) : set_(set) {}

bool AirQualityTracker::add(const LogRecord& row, qint64 interval_msecs) {
    const qint64 msecs = row.msecs_since_epoch;
    if (newest_msecs_ && msecs < *newest_msecs_) return false;
    newest_msecs_ = msecs;
    last_minute_.push_back(row);
    while (last_minute_.front().msecs_since_epoch <= msecs - MINUTE_MSECS) last_minute_.pop_front();

    const qint64 hour = standard_period_start(msecs, MSECS_PER_HOUR);
    health_.add(row);
    if (interval_msecs <= 0) interval_msecs = health_.spacing().interval_msecs();
    PeriodSums& sums = hours_[hour];
    sums.start_msecs = hour;
    sums.add(row, interval_msecs);
    hours_.erase(hours_.begin(), hours_.lower_bound(hour - (HOURS_KEPT - 1) * MSECS_PER_HOUR));
    return true;
}

bool AirQualityTracker::message_due() const {
    return newest_msecs_ && (!covered_minute_ || *newest_msecs_ / MINUTE_MSECS > *covered_minute_);
}

QByteArray AirQualityTracker::take_message(int utc_offset_seconds) {
    const qint64 now = newest_msecs_.value_or(0);
    covered_minute_ = now / MINUTE_MSECS;
    health_.forget_before(now - 2 * HEALTH_MSECS);
    const qint64 current_hour = standard_period_start(now, MSECS_PER_HOUR);

    // The last minute's means of every series.
    PeriodSums minute;
    for (const LogRecord& row : last_minute_) minute.add(row, 0);
    auto minute_mean = [&](int column) -> std::optional<double> {
        if (minute.counts[column] == 0) return std::nullopt;
        const double mean = minute.sums[column] / double(minute.counts[column]);
        return correction_ ? corrected_column(*correction_, column, mean) : mean;
    };
    auto series = [&](int first) {
        return QJsonObject{
            {QStringLiteral("pm1_0"), number_or_null(minute_mean(first), CONCENTRATION_DECIMALS)},
            {QStringLiteral("pm2_5"),
             number_or_null(minute_mean(first + 1), CONCENTRATION_DECIMALS)},
            {QStringLiteral("pm10"),
             number_or_null(minute_mean(first + 2), CONCENTRATION_DECIMALS)}};
    };

    // Every hour of the last day up to the current one, measured or not, oldest first.
    auto means_of = [&](qint64 hour) {
        const auto found = hours_.find(hour);
        PeriodSums sums;
        sums.start_msecs = hour;
        HourlyMeans means = hourly_means(found == hours_.end() ? sums : found->second);
        if (correction_) apply_correction(*correction_, {&means, 1});
        return means;
    };
    std::vector<HourlyMeans> complete;
    for (int back = MEAN_HOURS; back >= 1; --back) {
        complete.push_back(means_of(current_hour - back * MSECS_PER_HOUR));
    }
    const HourlyMeans current = means_of(current_hour);
    const int pm2_5 = pollutant_column(set_, Pollutant::Pm2_5);
    const int pm10 = pollutant_column(set_, Pollutant::Pm10);

    // NowCast of the last complete hour, as AirNow reports it (rows in it or not), rated as every
    // other output rates an hour.
    const HourRating rating = rate_hour_at(complete, current_hour - MSECS_PER_HOUR, set_);
    auto day_mean = [&](int column, int& valid_hours) -> std::optional<double> {
        double sum = 0;
        valid_hours = 0;
        for (const HourlyMeans& hour : complete) {
            if (!hour.valid[column] || !hour.means[column]) continue;
            sum += *hour.means[column];
            ++valid_hours;
        }
        if (valid_hours == 0) return std::nullopt;
        return sum / valid_hours;
    };
    int valid_pm2_5 = 0;
    int valid_pm10 = 0;
    const std::optional<double> mean_pm2_5 = day_mean(pm2_5, valid_pm2_5);
    const std::optional<double> mean_pm10 = day_mean(pm10, valid_pm10);

    const QList<HealthEpisode> episodes = health_.episodes();
    const auto findings = summarise_health(episodes, now - HEALTH_MSECS, now);
    QJsonObject health;
    bool problem = false;
    for (int kind = 0; kind < HEALTH_FINDING_COUNT; ++kind) {
        const HealthSummary& summary = findings[kind];
        problem = problem || summary.episodes > 0;
        health.insert(health_finding_key(HealthFinding(kind)),
                      QJsonObject{{QStringLiteral("episodes"), summary.episodes},
                                  {QStringLiteral("rows"), summary.rows},
                                  {QStringLiteral("seconds"), summary.total_msecs / 1000}});
    }
    health.insert(QStringLiteral("problem"), problem);

    const QJsonObject message{
        {QStringLiteral("time"), local_time_text(now, utc_offset_seconds)},
        {QStringLiteral("series"), series_set_name(set_)},
        {QStringLiteral("std"), series(0)},
        {QStringLiteral("atm"), series(3)},
        {QStringLiteral("minute_rows"), qint64(last_minute_.size())},
        {QStringLiteral("hour_start"), standard_time_text(current_hour)},
        {QStringLiteral("hour_coverage"), number_or_null(current.coverage[pm2_5], SHARE_DECIMALS)},
        {QStringLiteral("nowcast_hour"), standard_time_text(current_hour - MSECS_PER_HOUR)},
        {QStringLiteral("nowcast_pm2_5"),
         rating.nowcast_pm2_5
             ? QJsonValue(truncate_concentration(Pollutant::Pm2_5, *rating.nowcast_pm2_5))
             : QJsonValue::Null},
        {QStringLiteral("nowcast_pm10"),
         rating.nowcast_pm10
             ? QJsonValue(truncate_concentration(Pollutant::Pm10, *rating.nowcast_pm10))
             : QJsonValue::Null},
        {QStringLiteral("aqi_pm2_5"), aqi_value(rating.aqi_pm2_5)},
        {QStringLiteral("aqi_pm10"), aqi_value(rating.aqi_pm10)},
        {QStringLiteral("aqi"), aqi_value(rating.aqi)},
        {QStringLiteral("category"), category(rating.aqi)},
        {QStringLiteral("mean_24h_pm2_5"), number_or_null(mean_pm2_5, CONCENTRATION_DECIMALS)},
        {QStringLiteral("mean_24h_pm10"), number_or_null(mean_pm10, CONCENTRATION_DECIMALS)},
        {QStringLiteral("valid_hours_24h_pm2_5"), valid_pm2_5},
        {QStringLiteral("valid_hours_24h_pm10"), valid_pm10},
        {QStringLiteral("health"), health},
        {QStringLiteral("corrected"), correction_.has_value()},
        {QStringLiteral("correction"),
         correction_ ? QJsonValue(correction_->reference) : QJsonValue::Null},
        {QStringLiteral("note"), correction_ ? correction_->label() : uncorrected_note()}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}
