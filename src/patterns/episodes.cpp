#include "patterns/episodes.h"

#include <algorithm>

#include "airquality/hourly_means.h"
#include "airquality/period_sums.h"

void EpisodeFinder::Stretch::absorb(const Stretch& later) {
    measured_msecs += later.measured_msecs;
    exposure += later.exposure;
    if (later.has_peak) {
        peak = has_peak ? std::max(peak, later.peak) : later.peak;
        has_peak = true;
    }
}

EpisodeFinder::EpisodeFinder(int column, double threshold, qint64 offset_secs,
                             EpisodeCorrection correct)
    : column_(column),
      threshold_(threshold),
      offset_secs_(offset_secs),
      correct_(std::move(correct)) {}

void EpisodeFinder::add(const RollupBucket& minute, qint64 interval_msecs) {
    const quint32 count = minute.counts[column_];
    if (count == 0 || interval_msecs <= 0) return;
    const qint64 measured = static_cast<qint64>(count) * interval_msecs;
    const double weighted = minute.sums[column_] * static_cast<double>(interval_msecs);
    if (has_minute_ && minute.start_msecs == minute_.start_msecs) {
        minute_.measured_msecs += measured;
        minute_.weighted += weighted;
        return;
    }
    close_minute();
    minute_ = {minute.start_msecs, measured, weighted, 0, false};
    has_minute_ = true;
}

void EpisodeFinder::close_minute() {
    if (!has_minute_) return;
    has_minute_ = false;
    const double peak = corrected(minute_.weighted / static_cast<double>(minute_.measured_msecs));
    const qint64 start =
        standard_period_start(minute_.start_msecs, EPISODE_INTERVAL_MSECS, offset_secs_);
    if (has_interval_ && interval_.start_msecs != start) close_interval();
    if (!has_interval_) {
        interval_ = {start, 0, 0, 0, false};
        has_interval_ = true;
    }
    interval_.measured_msecs += minute_.measured_msecs;
    interval_.weighted += minute_.weighted;
    interval_.peak = interval_.has_peak ? std::max(interval_.peak, peak) : peak;
    interval_.has_peak = true;
}

void EpisodeFinder::close_interval() {
    if (!has_interval_) return;
    has_interval_ = false;
    // Rows a little closer than their interval must not make more time than the interval has.
    const qint64 measured = std::min(interval_.measured_msecs, EPISODE_INTERVAL_MSECS);
    const double mean =
        corrected(interval_.weighted / static_cast<double>(interval_.measured_msecs));
    const Stretch part{interval_.start_msecs,
                       interval_.start_msecs + EPISODE_INTERVAL_MSECS,
                       measured,
                       mean * static_cast<double>(measured),
                       interval_.peak,
                       interval_.has_peak};
    const bool high =
        is_covered(interval_.measured_msecs, EPISODE_INTERVAL_MSECS) && mean >= threshold_;
    if (!high) {
        // Not high, or too little of it measured to tell: inside an episode if a later high
        // interval joins it.
        if (has_episode_) since_.absorb(part);
        return;
    }
    if (has_episode_ && part.start_msecs - episode_.end_msecs < EPISODE_JOIN_MSECS) {
        episode_.absorb(since_);
        episode_.absorb(part);
        episode_.end_msecs = part.end_msecs;
    } else {
        end_episode();
        episode_ = part;
        has_episode_ = true;
    }
    since_ = {};
}

void EpisodeFinder::end_episode() {
    if (!has_episode_) return;
    has_episode_ = false;
    const auto measured = static_cast<double>(episode_.measured_msecs);
    episodes_.push_back({episode_.start_msecs, episode_.end_msecs, episode_.measured_msecs,
                         episode_.peak, episode_.exposure / measured,
                         episode_.exposure / static_cast<double>(MSECS_PER_HOUR)});
}

std::vector<Episode> EpisodeFinder::finish(qint64 rows_until_msecs) {
    close_minute();
    if (has_interval_ && interval_.start_msecs + EPISODE_INTERVAL_MSECS <= rows_until_msecs) {
        close_interval();
    }
    has_interval_ = false;
    end_episode();
    since_ = {};
    return std::move(episodes_);
}
