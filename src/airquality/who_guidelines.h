#pragma once

#include "airquality/series_choice.h"

// The WHO 2021 Air Quality Guidelines: levels for 24-hour means and for the annual mean.

double who_daily_guideline(Pollutant pollutant);   // 15 µg/m³ PM2.5, 45 µg/m³ PM10
double who_annual_guideline(Pollutant pollutant);  // 5 µg/m³ PM2.5, 15 µg/m³ PM10

// The comparisons are made on the mean as printed (rounded to 0.1 µg/m³): 15.04 is not above
// 15, 15.05 is.
// A valid day whose mean lies above the 24-hour level.
bool is_exceedance_day(Pollutant pollutant, double daily_mean);
// The mean of the valid days above the annual level.
bool is_above_annual_guideline(Pollutant pollutant, double mean_of_valid_days);

// The 24-hour level is a 99th percentile: 3–4 days above it a year are within the guideline.
inline constexpr char WHO_DAILY_ALLOWANCE[] =
    "WHO's 24-hour guideline allows 3–4 exceedance days a year (99th percentile)";

// The mean of the valid days stands for an annual mean only once they cover 75 % of a year.
bool annual_comparison_is_indicative(int valid_days);
