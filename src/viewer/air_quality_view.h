#pragma once

#include <QString>
#include <limits>
#include <span>
#include <vector>

#include "airquality/daily_means.h"
#include "airquality/hourly_means.h"

// What the charts show: the readings as recorded, or the figures the standards are read with.
enum class ShowMode { Raw, Hourly, Daily, NowCast, Calendar, Profiles };
inline constexpr std::array<ShowMode, 6> SHOW_MODES{ShowMode::Raw,      ShowMode::Hourly,
                                                    ShowMode::Daily,    ShowMode::NowCast,
                                                    ShowMode::Calendar, ShowMode::Profiles};
// Whether the air-quality chart draws this choice (the others have views of their own).
constexpr bool is_chart_mode(ShowMode mode) {
    return mode == ShowMode::Hourly || mode == ShowMode::Daily || mode == ShowMode::NowCast;
}

// "Raw readings", "Hourly means", "Daily means", "NowCast AQI".
QString show_mode_name(ShowMode mode);

// One period drawn as a step: its value over [start, end), and whether it counts (a period that
// is not valid is drawn faint and left out of every figure).
struct PeriodPoint {
    double start_secs;
    double end_secs;
    double value;
    bool valid;
};

// The hourly means of `column`, hours without a value left out.
std::vector<PeriodPoint> hourly_points(std::span<const HourlyMeans> hours, int column);
std::vector<PeriodPoint> daily_points(std::span<const DailyMeans> days, int column);
// The NowCast of `pollutant` at each hour from `from_msecs` on that has one (truncated as the AQI
// reads it); the hours before are looked back at.
std::vector<PeriodPoint> nowcast_points(std::span<const HourlyMeans> hours, SeriesSet set,
                                        Pollutant pollutant,
                                        qint64 from_msecs = std::numeric_limits<qint64>::min());
