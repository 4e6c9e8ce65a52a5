#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

#include "airquality/period_sums.h"
#include "airquality/series_choice.h"

// One hour's mean of each series, and whether enough of the hour was measured for the mean to
// count (EPA's 75 % convention).
struct HourlyMeans {
    qint64 start_msecs = 0;  // the hour's start in local standard time, ms since the epoch
    qint64 rows = 0;
    std::array<std::optional<double>, PM_SERIES_COUNT> means;  // empty where the hour has no value
    std::array<double, PM_SERIES_COUNT> coverage{};
    std::array<bool, PM_SERIES_COUNT> valid{};
};

// min(1, measured / 1 h), measured being Σ values × Δ of the recording each came from.
double hourly_coverage(qint64 measured_msecs);
// The coverage rule of every period a mean is judged over (an hour, a 10-minute interval): at
// least 0.75 of it measured, decided on whole numbers.
bool is_covered(qint64 measured_msecs, qint64 period_msecs);
// is_covered for an hour: with 1-s rows 2700 values count, 2699 not.
bool is_valid_hour(qint64 measured_msecs);

HourlyMeans hourly_means(const PeriodSums& hour);
