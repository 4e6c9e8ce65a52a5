#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

#include "airquality/hour_rating.h"
#include "airquality/sensor_health.h"

// A clock-aligned 10-minute interval of local standard time and its PM2.5 mean, as the episode
// rule measures a series that was high.
struct TenMinuteMean {
    qint64 start_msecs = 0;
    double pm2_5 = 0;
    bool operator==(const TenMinuteMean&) const = default;
};

// The air-quality figures of the newest row's minute, as the air_quality message publishes them
// and the tray shows them. Means are corrected where a correction profile is set.
struct AirQualityFigures {
    qint64 newest_msecs = 0;
    qint64 current_hour_msecs = 0;  // start of the hour of local standard time holding the row
    // The last minute's means by column (as LogRecord::values); empty where no value came.
    std::array<std::optional<double>, 6> minute_means;
    qint64 minute_rows = 0;
    std::optional<double> hour_coverage_pm2_5;  // of the current hour so far
    // NowCast and AQI of the last complete hour, as AirNow reports them.
    HourRating rating;
    std::optional<double> mean_24h_pm2_5;
    std::optional<double> mean_24h_pm10;
    int valid_hours_24h_pm2_5 = 0;
    int valid_hours_24h_pm10 = 0;
    // Sensor health over the last hour, by finding.
    std::array<HealthSummary, HEALTH_FINDING_COUNT> health{};
    // The latest complete 10-minute interval, when one is of the newest row's recording time.
    std::optional<TenMinuteMean> last_ten_minutes;
};
