#include "tray/alert_rules.h"

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 MINIMUM_STALE_MSECS = 2 * 60'000;
constexpr qint64 HOUR_MSECS = 3'600'000;

}  // namespace

qint64 stale_limit_msecs(qint64 interval_msecs) {
    return std::max(3 * interval_msecs, MINIMUM_STALE_MSECS);
}

AlertRules::AlertRules(const AlertSettings& settings) : settings_(settings) {}

void AlertRules::set_settings(const AlertSettings& settings) {
    if (settings.notify_from != settings_.notify_from) {
        bad_ = false;
        below_since_msecs_.reset();
        last_bad_told_msecs_ = {};
    }
    settings_ = settings;
}

void AlertRules::on_current_row(qint64 row_msecs) {
    if (!recording_start_msecs_) recording_start_msecs_ = row_msecs;
    last_row_msecs_ = row_msecs;
    last_arrival_msecs_ = row_msecs;
    stale_ = false;
}

QList<Alert> AlertRules::on_row(qint64 row_msecs, qint64 now_msecs) {
    QList<Alert> alerts;
    if (last_row_msecs_) spacing_.add(*last_row_msecs_, row_msecs);
    if (stale_ && new_row_seen_) {
        Alert again;
        again.kind = AlertKind::RecordingAgain;
        again.from_msecs = row_msecs;
        alerts.append(again);
    }
    stale_ = false;
    new_row_seen_ = true;
    if (!recording_start_msecs_) recording_start_msecs_ = row_msecs;
    last_row_msecs_ = row_msecs;
    last_arrival_msecs_ = now_msecs;
    return alerts;
}

void AlertRules::on_new_recording() {
    // Rows of different recordings form no interval; what the sensor was told of belongs to the
    // recording before.
    spacing_ = SpacingEstimate{};
    last_row_msecs_.reset();
    recording_start_msecs_.reset();
    problem_told_ = {};
}

QList<Alert> AlertRules::on_tick(qint64 now_msecs) {
    if (stale_) return {};
    if (last_arrival_msecs_ &&
        now_msecs - *last_arrival_msecs_ < stale_limit_msecs(spacing_.interval_msecs())) {
        return {};
    }
    stale_ = true;
    if (!new_row_seen_ || !last_row_msecs_) return {};
    Alert stopped;
    stopped.kind = AlertKind::RecordingStopped;
    stopped.from_msecs = *last_row_msecs_;
    return {stopped};
}

QList<Alert> AlertRules::on_figures(const AirQualityFigures& figures) {
    QList<Alert> alerts = rate_air(figures);

    problem_ = false;
    for (HealthFinding finding : SENSOR_PROBLEMS) {
        const HealthSummary& summary = figures.health[static_cast<int>(finding)];
        if (summary.episodes == 0) continue;
        problem_ = true;
        if (std::exchange(problem_told_[static_cast<int>(finding)], true)) continue;
        Alert problem;
        problem.kind = AlertKind::SensorProblem;
        problem.finding = finding;
        // A finding that runs on from the recording before is this one's from its start.
        problem.from_msecs = std::max(summary.first_msecs.value_or(figures.newest_msecs),
                                      recording_start_msecs_.value_or(0));
        alerts.append(problem);
    }

    // A peak is news while its interval is the one just ended, not when found in the history.
    const std::optional<TenMinuteMean>& ten = figures.last_ten_minutes;
    if (ten && ten->start_msecs != last_interval_seen_msecs_) {
        last_interval_seen_msecs_ = ten->start_msecs;
        const qint64 end = ten->start_msecs + EPISODE_INTERVAL_MSECS;
        const bool just_ended =
            figures_seen_ &&
            end == standard_period_start(figures.newest_msecs, EPISODE_INTERVAL_MSECS);
        if (ten->pm2_5 >= settings_.peak_threshold) {
            // Intervals less than the episode's joining time apart are one peak: told once.
            const bool same_peak = last_high_end_msecs_ &&
                                   ten->start_msecs - *last_high_end_msecs_ < EPISODE_JOIN_MSECS;
            last_high_end_msecs_ = end;
            if (settings_.short_peaks && just_ended && !same_peak) {
                Alert peak;
                peak.kind = AlertKind::ShortPeak;
                peak.from_msecs = ten->start_msecs;
                peak.to_msecs = end;
                peak.peak_pm2_5 = ten->pm2_5;
                alerts.append(peak);
            }
        }
    }
    figures_seen_ = true;
    return alerts;
}

QList<Alert> AlertRules::rate_air(const AirQualityFigures& figures) {
    const std::optional<Aqi>& aqi = figures.rating.aqi_pm2_5;
    if (!settings_.notify_from || !aqi || !figures.rating.nowcast_pm2_5) return {};
    const qint64 now = figures.newest_msecs;
    Alert alert;
    alert.category = aqi->category;
    alert.aqi = aqi->value;
    alert.nowcast_pm2_5 = truncate_concentration(Pollutant::Pm2_5, *figures.rating.nowcast_pm2_5);

    if (aqi->category >= *settings_.notify_from) {
        below_since_msecs_.reset();
        const bool news = !bad_ || aqi->category > told_category_;
        if (!bad_) {
            bad_since_msecs_ = now;
            told_category_ = aqi->category;
        }
        bad_ = true;
        if (!news) return {};
        told_category_ = std::max(told_category_, aqi->category);
        // A NowCast that hovers about a boundary is told once an hour.
        std::optional<qint64>& last_told = last_bad_told_msecs_[static_cast<int>(aqi->category)];
        if (last_told && now - *last_told < HOUR_MSECS) return {};
        last_told = now;
        alert.kind = AlertKind::AirBad;
        alert.from_msecs = now;
        return {alert};
    }
    if (!bad_) return {};
    if (!below_since_msecs_) below_since_msecs_ = now;
    if (now - *below_since_msecs_ < HOUR_MSECS) return {};
    bad_ = false;
    alert.kind = AlertKind::AirBetter;
    alert.from_msecs = bad_since_msecs_;
    alert.to_msecs = *below_since_msecs_;
    below_since_msecs_.reset();
    return {alert};
}
