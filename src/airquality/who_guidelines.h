#pragma once

#include "airquality/series_choice.h"

// The WHO 2021 Air Quality Guidelines: levels for 24-hour means and for the annual mean.

double who_daily_guideline(Pollutant pollutant);   // 15 µg/m³ PM2.5, 45 µg/m³ PM10
double who_annual_guideline(Pollutant pollutant);  // 5 µg/m³ PM2.5, 15 µg/m³ PM10

// A valid day whose mean, rounded to 0.1, lies above the 24-hour level.
bool is_exceedance_day(Pollutant pollutant, double daily_mean);

// The mean of the valid days stands for an annual mean only once they cover 75 % of a year.
bool annual_comparison_is_indicative(int valid_days);
