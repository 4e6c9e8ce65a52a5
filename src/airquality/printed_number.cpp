#include "airquality/printed_number.h"

#include <algorithm>
#include <cmath>

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::abs(value) * scale;
    const double whole = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
    const double result = whole / scale;
    return value < 0 && result != 0 ? -result : result;
}

QString printed(double value, int decimals) {
    return QString::number(rounded(value, decimals), 'f', decimals);
}
