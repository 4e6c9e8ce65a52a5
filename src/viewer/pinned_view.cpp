#include "viewer/pinned_view.h"

#include <algorithm>
#include <cmath>

QCPRange follow_data_end(const QCPRange& shown, const QCPRange& wanted, int columns,
                         bool keep_width) {
    const double pixel = wanted.size() / std::max(columns, 1);
    // The same view, told apart from rounding in its last bits.
    const double slack = 1e-9 * std::max(std::abs(wanted.upper), wanted.size());
    const double lead = shown.upper - wanted.upper;
    const bool same_start = keep_width ? std::abs(shown.size() - wanted.size()) <= slack
                                       : std::abs(shown.lower - wanted.lower) <= slack;
    if (same_start && lead >= -slack && lead <= pixel + slack) return shown;
    return keep_width ? QCPRange(wanted.lower + pixel, wanted.upper + pixel)
                      : QCPRange(wanted.lower, wanted.upper + pixel);
}
