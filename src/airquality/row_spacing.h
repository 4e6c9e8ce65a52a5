#pragma once

#include <QtGlobal>
#include <map>

// The recording interval Δ as the median spacing of consecutive rows. Rows of a 1-s recording are
// sometimes 2 s apart (an interval plus the time of one write) and recordings pause; the median
// sees through both. Spacings are kept as a histogram, so its size does not grow with the rows.
class RowSpacing {
public:
    void add_gap(qint64 gap_msecs);
    // Adds the gaps another part of the history counted (the spacings of several files).
    void merge(const RowSpacing& other);
    // The median gap in ms; 0 while no gap has been seen.
    qint64 median_msecs() const;
    qint64 gaps() const { return total_; }

private:
    std::map<qint64, qint64> counts_;  // gap in ms → how often
    qint64 total_ = 0;
    mutable qint64 median_ = 0;
    mutable qint64 added_since_median_ = 0;
};
