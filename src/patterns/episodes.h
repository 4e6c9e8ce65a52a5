#pragma once

#include <QtGlobal>
#include <vector>

#include "logfile/log_rollups.h"

// The times a series was high, from its minute rollups: a run of clock-aligned 10-minute
// intervals whose mean lies above a threshold, runs less than 30 minutes apart (end of one to
// start of the next) joined into one episode.

inline constexpr double DEFAULT_EPISODE_THRESHOLD = 35.5;  // µg/m³ PM2.5: EPA's "Unhealthy for
                                                           // Sensitive Groups" starts here
inline constexpr qint64 EPISODE_INTERVAL_MSECS = 10 * 60'000;
inline constexpr qint64 EPISODE_JOIN_MSECS = 30 * 60'000;

struct Episode {
    qint64 start_msecs = 0;  // its first interval's start
    qint64 end_msecs = 0;    // its last interval's end
    double peak = 0;         // the highest 1-minute mean inside it
    double mean = 0;         // of all values from start to end
    bool operator==(const Episode&) const = default;
    qint64 minutes() const { return (end_msecs - start_msecs) / 60'000; }
    // µg/m³·h: the mean times the length in hours.
    double exposure() const {
        return mean * static_cast<double>(end_msecs - start_msecs) / 3'600'000.0;
    }
};

// Fed the minute buckets of one or more recordings in time order (a minute two recordings share
// may come twice), it finds the episodes of one value column.
class EpisodeFinder {
public:
    // Intervals are aligned to the zone's standard time, `offset_secs` from UTC.
    EpisodeFinder(int column, double threshold, qint64 offset_secs);
    void add(const RollupBucket& minute);
    // The episodes, oldest first.
    std::vector<Episode> finish();

private:
    struct Stretch {
        qint64 start_msecs = 0;
        qint64 end_msecs = 0;
        quint64 count = 0;
        double sum = 0;
        double peak = 0;
        void absorb(const Stretch& later);
    };
    void close_minute();
    void close_interval();

    int column_;
    double threshold_;
    qint64 offset_secs_;
    Stretch minute_;    // the minute being summed (a minute may come in two buckets)
    Stretch interval_;  // the 10-minute interval being summed
    Stretch episode_;   // the episode that may still grow
    Stretch since_;     // what lies between the episode's end and the interval being summed
    bool has_minute_ = false;
    bool has_interval_ = false;
    bool has_episode_ = false;
    std::vector<Episode> episodes_;
};
