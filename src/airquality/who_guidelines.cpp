#include "airquality/who_guidelines.h"

#include "airquality/printed_number.h"

double who_daily_guideline(Pollutant pollutant) {
    return pollutant == Pollutant::Pm2_5 ? 15.0 : 45.0;
}

double who_annual_guideline(Pollutant pollutant) {
    return pollutant == Pollutant::Pm2_5 ? 5.0 : 15.0;
}

bool is_exceedance_day(Pollutant pollutant, double daily_mean) {
    return rounded(daily_mean, CONCENTRATION_DECIMALS) > who_daily_guideline(pollutant);
}

bool is_above_annual_guideline(Pollutant pollutant, double mean_of_valid_days) {
    return rounded(mean_of_valid_days, CONCENTRATION_DECIMALS) > who_annual_guideline(pollutant);
}

bool annual_comparison_is_indicative(int valid_days) { return 4 * valid_days < 3 * 365; }
