#pragma once

#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "colocation/reference_data.h"

// Pairs of the sensor's and the reference's means, and the figures EPA rates a PM2.5 sensor by
// (Performance Testing Protocols, Metrics, and Target Values for Fine Particulate Matter Air
// Sensors, 2021): an ordinary least-squares line of the sensor (y) on the reference (x), the
// error of the sensor against the reference, and for two sensors side by side their precision.

enum class Averaging { Hour, Day };
// "1h" or "24h".
QString averaging_key(Averaging averaging);

// EPA asks for at least 30 days of co-location.
constexpr qint64 EPA_MIN_DAYS = 30;

struct Pair {
    qint64 start_msecs = 0;
    double sensor = 0;
    double reference = 0;
};

// The valid hourly and daily means of one side, by pollutant, in time order.
struct SideMeans {
    std::array<std::vector<TimedValue>, 2> hours;
    std::array<std::vector<TimedValue>, 2> days;
};

// The valid means of `set` in `hours`, and of the days they make (the sensor's own daily rule).
SideMeans side_means(std::span<const HourlyMeans> hours, SeriesSet set, qint64 offset_secs);
// The same of a reference; a pollutant of daily values gives days only.
SideMeans reference_means(const ReferenceData& reference, qint64 offset_secs);

// The times both sides have a value for.
std::vector<Pair> pair_values(std::span<const TimedValue> sensor,
                              std::span<const TimedValue> reference);

struct FitMetrics {
    qint64 pairs = 0;
    double slope = 0;
    double intercept = 0;
    double r2 = 0;
    double rmse = 0;           // of sensor − reference
    double nrmse_percent = 0;  // RMSE / mean of the reference × 100
    double mean_bias = 0;      // mean of sensor − reference
};

// nullopt with fewer than two pairs, or when the reference never changes (no line fits).
std::optional<FitMetrics> fit_metrics(std::span<const Pair> pairs);

// The metrics are printed with these decimals by the one rounding rule (printed_number.h), and
// judged as printed.
double metric_as_printed(double value, int decimals);
constexpr int SLOPE_DECIMALS = 2;  // slope and R²
constexpr int ERROR_DECIMALS = 1;  // intercept, RMSE, NRMSE, bias, SD, CV (µg/m³ or %)

// EPA's 24-hour targets for PM2.5: slope 1.0 ± 0.35, intercept −5 to 5 µg/m³, R² ≥ 0.70,
// RMSE ≤ 7 µg/m³ or NRMSE ≤ 30 %.
struct TargetsMet {
    bool slope = false;
    bool intercept = false;
    bool r2 = false;
    bool error = false;
};
TargetsMet epa_targets(const FitMetrics& fit);

// Precision between two sensors over the days both measured: the standard deviation of their
// daily means about each day's mean, with N·M − 1 degrees of freedom, and the coefficient of
// variation (SD / mean of all × 100). Targets: SD ≤ 5 µg/m³ or CV ≤ 30 %.
struct Precision {
    qint64 days = 0;
    double sd = 0;
    double cv_percent = 0;
    bool met = false;
};
std::optional<Precision> precision_of(std::span<const Pair> daily_pairs);

struct ColocationResult {
    Pollutant pollutant = Pollutant::Pm2_5;
    Averaging averaging = Averaging::Day;
    std::vector<Pair> pairs;
    std::optional<FitMetrics> fit;
    // PM2.5 at 24 hours against a reference monitor: EPA's targets are for PM2.5, and between
    // two sensors only precision applies.
    std::optional<TargetsMet> targets;
    std::optional<Precision> precision;  // 24 hours, when the reference is another sensor
};

struct Colocation {
    std::vector<ColocationResult> results;  // PM2.5 then PM10, each 1 h then 24 h
    std::optional<qint64> from_msecs;       // the first pair's start, of any result
    std::optional<qint64> to_msecs;         // the last pair's end
    qint64 pm25_days = 0;                   // valid 24-hour PM2.5 pairs
    // The most of those days in a row: 30 days from one deployment, or pieces of several.
    qint64 pm25_longest_run_days = 0;
    bool two_sensors = false;  // the reference is another sensor: precision only

    bool enough_days() const { return pm25_days >= EPA_MIN_DAYS; }
    const ColocationResult* find(Pollutant pollutant, Averaging averaging) const;
};

// The most consecutive days among daily pairs (in time order).
qint64 longest_run_of_days(std::span<const Pair> daily_pairs);

// Pairs and rates both sides, for every pollutant the reference has. `two_sensors`: the
// precision of the daily pairs instead of EPA's accuracy targets.
Colocation colocate(const SideMeans& sensor, const SideMeans& reference, bool two_sensors);
