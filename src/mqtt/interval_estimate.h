#pragma once

#include <QtGlobal>
#include <optional>

// The recording interval as the rows show it. Row times have whole seconds and rows come an
// interval plus the time of one write apart, so the gap of 1 s rows is sometimes 2 s: only a
// clear change counts, so Home Assistant's configs are not sent again for such jitter.
class IntervalEstimate {
public:
    // The gap between two consecutive rows; the new interval when it differs clearly from the
    // one estimated so far (or is the first).
    std::optional<int> add_gap(qint64 previous_row_msecs, qint64 row_msecs);

    std::optional<int> seconds() const { return seconds_; }

private:
    std::optional<int> seconds_;
};
