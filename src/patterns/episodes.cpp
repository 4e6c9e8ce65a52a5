#include "patterns/episodes.h"

#include <algorithm>

#include "airquality/period_sums.h"

void EpisodeFinder::Stretch::absorb(const Stretch& later) {
    if (later.count == 0) return;
    peak = count == 0 ? later.peak : std::max(peak, later.peak);
    count += later.count;
    sum += later.sum;
}

EpisodeFinder::EpisodeFinder(int column, double threshold, qint64 offset_secs)
    : column_(column), threshold_(threshold), offset_secs_(offset_secs) {}

void EpisodeFinder::add(const RollupBucket& minute) {
    const quint32 count = minute.counts[column_];
    if (count == 0) return;
    if (has_minute_ && minute.start_msecs == minute_.start_msecs) {
        minute_.count += count;
        minute_.sum += minute.sums[column_];
        return;
    }
    close_minute();
    minute_ = {minute.start_msecs, minute.start_msecs + 60'000, count, minute.sums[column_], 0};
    has_minute_ = true;
}

void EpisodeFinder::close_minute() {
    if (!has_minute_) return;
    has_minute_ = false;
    minute_.peak = minute_.sum / static_cast<double>(minute_.count);
    const qint64 start =
        standard_period_start(minute_.start_msecs, EPISODE_INTERVAL_MSECS, offset_secs_);
    if (has_interval_ && interval_.start_msecs != start) close_interval();
    if (!has_interval_) {
        interval_ = {start, start + EPISODE_INTERVAL_MSECS, 0, 0, 0};
        has_interval_ = true;
    }
    interval_.absorb(minute_);
}

void EpisodeFinder::close_interval() {
    if (!has_interval_) return;
    has_interval_ = false;
    const bool high = interval_.sum / static_cast<double>(interval_.count) > threshold_;
    if (!high) {
        if (has_episode_) since_.absorb(interval_);
        return;
    }
    if (has_episode_ && interval_.start_msecs - episode_.end_msecs < EPISODE_JOIN_MSECS) {
        episode_.absorb(since_);
        episode_.absorb(interval_);
        episode_.end_msecs = interval_.end_msecs;
    } else {
        if (has_episode_) {
            episodes_.push_back({episode_.start_msecs, episode_.end_msecs, episode_.peak,
                                 episode_.sum / static_cast<double>(episode_.count)});
        }
        episode_ = interval_;
        has_episode_ = true;
    }
    since_ = {};
}

std::vector<Episode> EpisodeFinder::finish() {
    close_minute();
    close_interval();
    if (has_episode_) {
        episodes_.push_back({episode_.start_msecs, episode_.end_msecs, episode_.peak,
                             episode_.sum / static_cast<double>(episode_.count)});
        has_episode_ = false;
    }
    return std::move(episodes_);
}
