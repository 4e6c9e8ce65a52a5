#pragma once

#include <QtGlobal>
#include <functional>
#include <limits>
#include <vector>

#include "logfile/log_rollups.h"

// The times a series was high, from its minute rollups: a run of clock-aligned 10-minute
// intervals whose mean is at or above a threshold, runs less than 30 minutes apart (end of one to
// start of the next) joined into one episode. An interval is judged only when at least 75 % of it
// was measured, and only once it has closed. Each value stands for the interval of the recording
// it came from, so means and exposure are over measured time, never over rows or gaps.

inline constexpr double DEFAULT_EPISODE_THRESHOLD = 35.5;  // µg/m³ PM2.5: EPA's "Unhealthy for
                                                           // Sensitive Groups" starts here
inline constexpr qint64 EPISODE_INTERVAL_MSECS = 10 * 60'000;
inline constexpr qint64 EPISODE_JOIN_MSECS = 30 * 60'000;

struct Episode {
    qint64 start_msecs = 0;     // its first interval's start
    qint64 end_msecs = 0;       // its last interval's end
    qint64 measured_msecs = 0;  // time measured from start to end (gaps between rows left out)
    double peak = 0;            // the highest 1-minute mean inside it
    double mean = 0;            // over the measured time
    double exposure = 0;        // µg/m³·h: Σ concentration × measured time
    bool operator==(const Episode&) const = default;
    qint64 minutes() const { return (end_msecs - start_msecs) / 60'000; }
    double measured_minutes() const { return static_cast<double>(measured_msecs) / 60'000.0; }
};

// A correction of 10-minute and 1-minute means (none: the values as they are).
using EpisodeCorrection = std::function<double(double)>;

// Fed the minute buckets of one or more recordings in time order (a minute two recordings share
// may come twice), it finds the episodes of one value column. With a correction, the threshold,
// peaks, means and exposure are of corrected values.
class EpisodeFinder {
public:
    // Intervals are aligned to the zone's standard time, `offset_secs` from UTC.
    EpisodeFinder(int column, double threshold, qint64 offset_secs, EpisodeCorrection correct = {});
    // A minute of a recording written every `interval_msecs`.
    void add(const RollupBucket& minute, qint64 interval_msecs);
    // The episodes, oldest first. `rows_until_msecs` is where the rows end (the last row's time
    // plus its interval): an interval that ends later is still open and is not judged.
    std::vector<Episode> finish(qint64 rows_until_msecs = std::numeric_limits<qint64>::max());

private:
    // Sums over measured time: each value × the time it stands for.
    struct Sums {
        qint64 start_msecs = 0;
        qint64 measured_msecs = 0;
        double weighted = 0;  // Σ value × ms
        double peak = 0;      // the highest minute mean, corrected
        bool has_peak = false;
    };
    // What an episode, or the time after it, holds.
    struct Stretch {
        qint64 start_msecs = 0;
        qint64 end_msecs = 0;
        qint64 measured_msecs = 0;
        double exposure = 0;  // µg/m³·ms
        double peak = 0;
        bool has_peak = false;
        void absorb(const Stretch& later);
    };
    double corrected(double value) const { return correct_ ? correct_(value) : value; }
    void close_minute();
    void close_interval();
    void end_episode();

    int column_;
    double threshold_;
    qint64 offset_secs_;
    EpisodeCorrection correct_;
    Sums minute_;       // the minute being summed (a minute may come in two buckets)
    Sums interval_;     // the 10-minute interval being summed
    Stretch episode_;   // the episode that may still grow
    Stretch since_;     // what lies between the episode's end and the interval being summed
    bool has_minute_ = false;
    bool has_interval_ = false;
    bool has_episode_ = false;
    std::vector<Episode> episodes_;
};
