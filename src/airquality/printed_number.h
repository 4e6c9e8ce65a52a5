#pragma once

#include <QString>

// One rounding rule for every number this library prints (CSV, JSON, MQTT, the summary):
// half away from zero at a fixed number of decimals. A value that lies within 1e-9 of a half
// counts as the half, so 15.05, stored as 15.04999…, prints 15.1 as it reads. Comparisons with
// a guideline are made on the number as printed.

inline constexpr int CONCENTRATION_DECIMALS = 1;  // µg/m³: means, NowCasts
inline constexpr int SHARE_DECIMALS = 2;          // coverage, completeness

// `value` rounded half away from zero to `decimals` places.
double rounded(double value, int decimals);

// `value` as printed: rounded, then written with exactly `decimals` places ("5.0", "0.75").
QString printed(double value, int decimals);
