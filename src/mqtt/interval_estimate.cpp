#include "mqtt/interval_estimate.h"

#include <cstdlib>

std::optional<int> IntervalEstimate::add_gap(qint64 previous_row_msecs, qint64 row_msecs) {
    const qint64 gap_ms = row_msecs - previous_row_msecs;
    if (gap_ms <= 0) return std::nullopt;  // a clock set back, or rows of one second
    const int gap = static_cast<int>(std::min<qint64>(gap_ms / 1000, 24 * 3600));
    if (seconds_) {
        const int difference = std::abs(gap - *seconds_);
        if (difference <= 1 || difference * 4 <= *seconds_) return std::nullopt;
    }
    seconds_ = gap;
    return gap;
}
