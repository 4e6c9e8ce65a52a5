#include "colocation/colocation_metrics.h"

#include <algorithm>
#include <cmath>

#include "airquality/daily_means.h"
#include "airquality/period_sums.h"
#include "airquality/printed_number.h"

QString averaging_key(Averaging averaging) {
    return averaging == Averaging::Hour ? QStringLiteral("1h") : QStringLiteral("24h");
}

SideMeans side_means(std::span<const HourlyMeans> hours, SeriesSet set, qint64 offset_secs) {
    SideMeans means;
    for (const Pollutant pollutant : POLLUTANTS) {
        const int column = pollutant_column(set, pollutant);
        const int index = pollutant_index(pollutant);
        for (const HourlyMeans& hour : hours) {
            if (hour.valid[column] && hour.means[column]) {
                means.hours[index].push_back({hour.start_msecs, *hour.means[column]});
            }
        }
    }
    for (const DailyMeans& day : daily_means_of(hours, offset_secs)) {
        for (const Pollutant pollutant : POLLUTANTS) {
            const int column = pollutant_column(set, pollutant);
            if (day.valid[column] && day.means[column]) {
                means.days[pollutant_index(pollutant)].push_back(
                    {day.start_msecs, *day.means[column]});
            }
        }
    }
    return means;
}

SideMeans reference_means(const ReferenceData& reference, qint64 offset_secs) {
    SideMeans means = side_means(reference.hours, REFERENCE_COLUMNS, offset_secs);
    for (const Pollutant pollutant : POLLUTANTS) {
        const int index = pollutant_index(pollutant);
        if (reference.daily[index]) means.days[index] = reference.days[index];
    }
    return means;
}

std::vector<Pair> pair_values(std::span<const TimedValue> sensor,
                              std::span<const TimedValue> reference) {
    std::vector<Pair> pairs;
    std::size_t r = 0;
    for (const TimedValue& value : sensor) {
        while (r < reference.size() && reference[r].start_msecs < value.start_msecs) ++r;
        if (r == reference.size()) break;
        if (reference[r].start_msecs == value.start_msecs) {
            pairs.push_back({value.start_msecs, value.value, reference[r].value});
        }
    }
    return pairs;
}

std::optional<FitMetrics> fit_metrics(std::span<const Pair> pairs) {
    const auto n = static_cast<double>(pairs.size());
    if (pairs.size() < 2) return std::nullopt;
    double mean_x = 0, mean_y = 0;
    for (const Pair& pair : pairs) {
        mean_x += pair.reference;
        mean_y += pair.sensor;
    }
    mean_x /= n;
    mean_y /= n;
    double sxx = 0, syy = 0, sxy = 0, squared_error = 0, bias = 0;
    for (const Pair& pair : pairs) {
        const double dx = pair.reference - mean_x;
        const double dy = pair.sensor - mean_y;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
        const double error = pair.sensor - pair.reference;
        squared_error += error * error;
        bias += error;
    }
    if (!(sxx > 0)) return std::nullopt;
    FitMetrics fit;
    fit.pairs = static_cast<qint64>(pairs.size());
    fit.slope = sxy / sxx;
    fit.intercept = mean_y - fit.slope * mean_x;
    fit.r2 = syy > 0 ? sxy * sxy / (sxx * syy) : 0.0;
    fit.rmse = std::sqrt(squared_error / n);
    fit.nrmse_percent = mean_x > 0 ? fit.rmse / mean_x * 100.0 : 0.0;
    fit.mean_bias = bias / n;
    return fit;
}

double metric_as_printed(double value, int decimals) { return rounded(value, decimals); }

TargetsMet epa_targets(const FitMetrics& fit) {
    const double slope = metric_as_printed(fit.slope, SLOPE_DECIMALS);
    const double intercept = metric_as_printed(fit.intercept, ERROR_DECIMALS);
    const double r2 = metric_as_printed(fit.r2, SLOPE_DECIMALS);
    const double rmse = metric_as_printed(fit.rmse, ERROR_DECIMALS);
    const double nrmse = metric_as_printed(fit.nrmse_percent, ERROR_DECIMALS);
    return {slope >= 0.65 && slope <= 1.35, intercept >= -5.0 && intercept <= 5.0, r2 >= 0.70,
            rmse <= 7.0 || nrmse <= 30.0};
}

std::optional<Precision> precision_of(std::span<const Pair> daily_pairs) {
    if (daily_pairs.empty()) return std::nullopt;
    constexpr double SENSORS = 2;
    const auto days = static_cast<double>(daily_pairs.size());
    double squares = 0, total = 0;
    for (const Pair& pair : daily_pairs) {
        const double day_mean = (pair.sensor + pair.reference) / SENSORS;
        squares += (pair.sensor - day_mean) * (pair.sensor - day_mean) +
                   (pair.reference - day_mean) * (pair.reference - day_mean);
        total += pair.sensor + pair.reference;
    }
    Precision precision;
    precision.days = static_cast<qint64>(daily_pairs.size());
    precision.sd = std::sqrt(squares / (days * SENSORS - 1));
    const double mean = total / (days * SENSORS);
    precision.cv_percent = mean > 0 ? precision.sd / mean * 100.0 : 0.0;
    precision.met = metric_as_printed(precision.sd, ERROR_DECIMALS) <= 5.0 ||
                    (mean > 0 && metric_as_printed(precision.cv_percent, ERROR_DECIMALS) <= 30.0);
    return precision;
}

qint64 longest_run_of_days(std::span<const Pair> daily_pairs) {
    qint64 longest = 0, run = 0;
    for (std::size_t i = 0; i < daily_pairs.size(); ++i) {
        // Days of local standard time are all 24 hours long.
        const bool follows =
            i > 0 && daily_pairs[i].start_msecs - daily_pairs[i - 1].start_msecs == MSECS_PER_DAY;
        run = follows ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

const ColocationResult* Colocation::find(Pollutant pollutant, Averaging averaging) const {
    for (const ColocationResult& result : results) {
        if (result.pollutant == pollutant && result.averaging == averaging) return &result;
    }
    return nullptr;
}

Colocation colocate(const SideMeans& sensor, const SideMeans& reference, bool two_sensors) {
    Colocation colocation;
    colocation.two_sensors = two_sensors;
    for (const Pollutant pollutant : POLLUTANTS) {
        const int index = pollutant_index(pollutant);
        for (const Averaging averaging : {Averaging::Hour, Averaging::Day}) {
            const bool daily = averaging == Averaging::Day;
            const auto& reference_values = daily ? reference.days[index] : reference.hours[index];
            if (reference_values.empty()) continue;
            ColocationResult result;
            result.pollutant = pollutant;
            result.averaging = averaging;
            result.pairs =
                pair_values(daily ? sensor.days[index] : sensor.hours[index], reference_values);
            result.fit = fit_metrics(result.pairs);
            if (daily && result.fit && pollutant == Pollutant::Pm2_5 && !two_sensors) {
                result.targets = epa_targets(*result.fit);
            }
            if (daily && two_sensors) result.precision = precision_of(result.pairs);
            if (!result.pairs.empty()) {
                const qint64 length = daily ? MSECS_PER_DAY : MSECS_PER_HOUR;
                const qint64 first = result.pairs.front().start_msecs;
                const qint64 last = result.pairs.back().start_msecs + length;
                colocation.from_msecs = std::min(colocation.from_msecs.value_or(first), first);
                colocation.to_msecs = std::max(colocation.to_msecs.value_or(last), last);
            }
            if (daily && pollutant == Pollutant::Pm2_5) {
                colocation.pm25_days = static_cast<qint64>(result.pairs.size());
                colocation.pm25_longest_run_days = longest_run_of_days(result.pairs);
            }
            colocation.results.push_back(std::move(result));
        }
    }
    return colocation;
}
