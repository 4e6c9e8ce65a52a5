#include "airquality/who_guidelines.h"

#include <cmath>

double who_daily_guideline(Pollutant pollutant) {
    return pollutant == Pollutant::Pm2_5 ? 15.0 : 45.0;
}

double who_annual_guideline(Pollutant pollutant) {
    return pollutant == Pollutant::Pm2_5 ? 5.0 : 15.0;
}

bool is_exceedance_day(Pollutant pollutant, double daily_mean) {
    // Compared in tenths, so 15.04 (rounded 15.0) is not above and 15.05 (15.1) is.
    const double tenths = std::floor(daily_mean * 10 + 0.5 + 1e-9);
    return tenths > who_daily_guideline(pollutant) * 10;
}

bool annual_comparison_is_indicative(int valid_days) { return 4 * valid_days < 3 * 365; }
