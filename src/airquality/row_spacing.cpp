#include "airquality/row_spacing.h"

#include <algorithm>

namespace {
// Longer pauses all count as one long gap: the median never lies there, and the histogram stays
// small whatever the pauses.
constexpr qint64 LONGEST_COUNTED_GAP_MSECS = 3'600'000;
}  // namespace

void RowSpacing::add_gap(qint64 gap_msecs) {
    if (gap_msecs <= 0) return;  // rows of one second, or a clock set back
    ++counts_[std::min(gap_msecs, LONGEST_COUNTED_GAP_MSECS)];
    ++total_;
    ++added_since_median_;
}

void RowSpacing::merge(const RowSpacing& other) {
    for (const auto& [gap, count] : other.counts_) counts_[gap] += count;
    total_ += other.total_;
    added_since_median_ += other.total_;
}

qint64 RowSpacing::median_msecs() const {
    // Walking the histogram for every row would cost; a median moves little once many gaps are
    // in, so it is refreshed after a share of new gaps.
    if (added_since_median_ == 0 || added_since_median_ * 256 < total_) return median_;
    added_since_median_ = 0;
    const qint64 middle = (total_ - 1) / 2;  // the lower median
    qint64 seen = 0;
    for (const auto& [gap, count] : counts_) {
        seen += count;
        if (seen > middle) return median_ = gap;
    }
    return median_ = 0;
}
