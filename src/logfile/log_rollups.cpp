/*
 * Condenses log rows into time buckets of several widths, together with a tally of the time steps
 * between rows. RollupBuilder feeds rows into the finest level as they come, and finish() then
 * builds each coarser level out of the one below it. RecordingRollups::append() joins two such
 * results, the argument being the one that follows in the file. Buckets of a level stay sorted by
 * start with no start twice, since the binary searches here depend on it. Bucket edges follow
 * local time through one fixed offset per recording.
 */
#include "logfile/log_rollups.h"

#include <algorithm>
#include <utility>

namespace {

// Rounds down in local time, then goes back to UTC. With an interval of 3600000 and an offset of
// 1800 s, 5000000 is 6800000 local, which rounds to 3600000 and returns 1800000.
qint64 interval_start(qint64 msecs, qint64 interval_msecs, qint64 offset_secs) {
    const qint64 local = msecs + offset_secs * 1000;
    qint64 start = local - local % interval_msecs;
    // The remainder of a negative number is negative, so the subtraction above rounded up towards
    // zero: -1 with interval 1000 gives 0 and needs one more step down, to -1000.
    if (local % interval_msecs < 0) start -= interval_msecs;
    return start - offset_secs * 1000;
}

RollupBucket empty_bucket(qint64 start_msecs, qint64 line_start) {
    RollupBucket bucket;
    bucket.start_msecs = start_msecs;
    bucket.first_byte = line_start;
    return bucket;
}

}  // namespace

// Widens this bucket to take in `other`. Neither start_msecs changes, so the row times have to be
// shifted between the two starts.
void RollupBucket::merge(const RollupBucket& other) {
    if (other.rows == 0) return;
    // The other bucket's row times, counted from this one's start.
    const qint64 shift = other.start_msecs - start_msecs;
    // A row 500 ms into a bucket that starts 60000 ms after this one becomes 60500. The result
    // must fit a signed 32-bit number, about 24.8 days.
    const auto other_first = static_cast<qint32>(other.first_row_ms + shift);
    const auto other_last = static_cast<qint32>(other.last_row_ms + shift);
    if (rows == 0) {
        first_byte = other.first_byte;
        byte_count = other.byte_count;
        first_row_ms = other_first;
        last_row_ms = other_last;
    } else {
        // Taken before first_byte moves. The joined range also covers whatever lies between the
        // two: bytes 100 to 200 and 300 to 400 become 100 to 400, a byte_count of 300.
        const qint64 end = std::max(end_byte(), other.end_byte());
        first_byte = std::min(first_byte, other.first_byte);
        byte_count = static_cast<quint32>(end - first_byte);
        first_row_ms = std::min(first_row_ms, other_first);
        last_row_ms = std::max(last_row_ms, other_last);
    }
    rows += other.rows;
    for (int i = 0; i < ROLLUP_SERIES; ++i) {
        if (other.counts[i] == 0) continue;
        // A series without values here has no meaningful minimum or maximum yet, so the other's
        // are copied, not compared.
        if (counts[i] == 0) {
            mins[i] = other.mins[i];
            maxs[i] = other.maxs[i];
        } else {
            mins[i] = std::min(mins[i], other.mins[i]);
            maxs[i] = std::max(maxs[i], other.maxs[i]);
        }
        counts[i] += other.counts[i];
        sums[i] += other.sums[i];
    }
}

// Adds a row by its own time: at the end when it opens a later interval, otherwise by binary
// search, as a clock set back can bring rows of an earlier interval.
void RollupLevel::add_to_other_interval(const LogRecord& row, qint64 line_start, qint64 line_end,
                                        qint64 offset_secs) {
    const qint64 at = row.msecs_since_epoch;
    const qint64 start = interval_start(at, interval_msecs, offset_secs);
    if (buckets.empty() || start > buckets.back().start_msecs) {
        buckets.push_back(empty_bucket(start, line_start));
        buckets.back().add(row, line_start, line_end);
        return;
    }
    const auto place = std::lower_bound(
        buckets.begin(), buckets.end(), start,
        [](const RollupBucket& bucket, qint64 s) { return bucket.start_msecs < s; });
    if (place == buckets.end() || place->start_msecs != start) {
        // Inserting at the lower bound keeps the order; the buckets behind it move up by one.
        buckets.insert(place, empty_bucket(start, line_start))->add(row, line_start, line_end);
    } else {
        place->add(row, line_start, line_end);
    }
}

// Returns the index range [first, last) of buckets that touch the times from_msecs to to_msecs,
// both included. With interval 1000 and starts 0, 1000, 2000 and 3000, asking for 1000 to 2000
// gives {1, 3}: the bucket ending at 1000 is out, the one starting at 2000 is in.
std::pair<std::size_t, std::size_t> RollupLevel::overlapping(qint64 from_msecs,
                                                             qint64 to_msecs) const {
    const qint64 interval = interval_msecs;
    // A view holds most recordings of a history whole, or none of them: those are answered from
    // the first and the last bucket, without a search through the rest.
    if (buckets.empty() || to_msecs < buckets.front().start_msecs) return {0, 0};
    if (buckets.back().start_msecs + interval <= from_msecs) {
        return {buckets.size(), buckets.size()};
    }
    const auto first =
        buckets.front().start_msecs + interval > from_msecs
            ? buckets.begin()
            : std::partition_point(buckets.begin(), buckets.end(), [&](const RollupBucket& bucket) {
                  return bucket.start_msecs + interval <= from_msecs;
              });
    const auto last = buckets.back().start_msecs <= to_msecs
                          ? buckets.end()
                          : std::partition_point(first, buckets.end(), [&](const RollupBucket& b) {
                                return b.start_msecs <= to_msecs;
                            });
    return {static_cast<std::size_t>(first - buckets.begin()),
            static_cast<std::size_t>(last - buckets.begin())};
}

// Buckets normally go on the end. Where the join falls inside an interval, both sides hold a
// bucket with the same start, and those two are merged.
void RollupLevel::append(const RollupLevel& later) {
    for (const RollupBucket& bucket : later.buckets) {
        if (!buckets.empty() && buckets.back().start_msecs >= bucket.start_msecs) {
            const auto place =
                std::lower_bound(buckets.begin(), buckets.end(), bucket.start_msecs,
                                 [](const RollupBucket& b, qint64 s) { return b.start_msecs < s; });
            // No check for the end is needed: the last bucket starts no earlier than `bucket`, so
            // the search finds one.
            if (place->start_msecs == bucket.start_msecs) {
                place->merge(bucket);
            } else {
                buckets.insert(place, bucket);
            }
            continue;
        }
        buckets.push_back(bucket);
    }
}

// Keeps (spacing, count) pairs sorted by spacing, which median() walks in order.
void SpacingEstimate::tally(qint64 spacing) {
    if (spacing <= 0) return;  // a repeated second or the clock set back says nothing
    ++seen_;
    median_.reset();
    const auto place = std::lower_bound(
        tally_.begin(), tally_.end(), spacing,
        [](const std::pair<qint64, quint32>& entry, qint64 s) { return entry.first < s; });
    if (place != tally_.end() && place->first == spacing) {
        ++place->second;
    } else {
        tally_.insert(place, {spacing, 1});
    }
}

void SpacingEstimate::merge(const SpacingEstimate& later) {
    for (const auto& [spacing, count] : later.tally_) {
        // The tally keeps differences, not times, so each is replayed as a step from 0, until
        // TALLIED spacings are counted.
        for (quint32 i = 0; i < count && seen_ < TALLIED; ++i) add(0, spacing);
    }
}

// Gives the lower median, or 0 for an empty tally: two spacings of 1 and two of 5 give 1, as 2 * 2
// already reaches 4.
qint64 SpacingEstimate::median() const {
    median_ = 0;
    quint32 passed = 0;
    for (const auto& [spacing, count] : tally_) {
        passed += count;
        if (passed * 2 >= seen_) {
            median_ = spacing;
            break;
        }
    }
    return *median_;
}

// `tally` must be sorted by spacing without duplicates; the total is rebuilt from its counts.
void SpacingEstimate::set_tally(std::vector<std::pair<qint64, quint32>> tally) {
    tally_ = std::move(tally);
    median_.reset();
    seen_ = 0;
    for (const auto& entry : tally_) seen_ += entry.second;
}

RecordingRollups::RecordingRollups() : RecordingRollups(0) {}

RecordingRollups::RecordingRollups(qint64 offset) : offset_secs(offset) {
    for (int i = 0; i < ROLLUP_LEVELS; ++i) levels[i].interval_msecs = ROLLUP_INTERVAL_MSECS[i];
}

// Both sides should use the same offset_secs, or their bucket starts would not line up.
void RecordingRollups::append(const RecordingRollups& later) {
    if (later.rows == 0) {
        skipped_rows += later.skipped_rows;
        return;
    }
    if (rows == 0) {
        // The assignment overwrites this side's skipped rows, so they are saved and added back.
        const qint64 skipped = skipped_rows;
        *this = later;
        skipped_rows += skipped;
        return;
    }
    // Counts the step across the join, and so must run before last_row_msecs is replaced below.
    spacing.add(last_row_msecs, later.first_msecs);
    spacing.merge(later.spacing);
    for (int i = 0; i < ROLLUP_LEVELS; ++i) levels[i].append(later.levels[i]);
    rows += later.rows;
    skipped_rows += later.skipped_rows;
    first_msecs = std::min(first_msecs, later.first_msecs);
    last_msecs = std::max(last_msecs, later.last_msecs);
    // The last row in file order, which can be earlier than last_msecs after a clock was set back.
    last_row_msecs = later.last_row_msecs;
}

// Takes over the buckets without copying when there are no rows here to merge with.
void RecordingRollups::append(RecordingRollups&& later) {
    if (rows != 0 || later.rows == 0 || offset_secs != later.offset_secs) {
        append(std::as_const(later));
        return;
    }
    const qint64 skipped = skipped_rows;
    *this = std::move(later);
    skipped_rows += skipped;
}

RollupBuilder::RollupBuilder(qint64 offset_secs) : rollups_(offset_secs) {}

void RollupBuilder::add(const LogRecord& row, qint64 line_start, qint64 line_end) {
    const qint64 at = row.msecs_since_epoch;
    if (rollups_.rows == 0) {
        rollups_.first_msecs = rollups_.last_msecs = at;
    } else {
        // Needs the previous row's time, so it comes before last_row_msecs is updated.
        rollups_.spacing.add(rollups_.last_row_msecs, at);
        rollups_.first_msecs = std::min(rollups_.first_msecs, at);
        rollups_.last_msecs = std::max(rollups_.last_msecs, at);
    }
    rollups_.last_row_msecs = at;
    ++rollups_.rows;
    rollups_.levels[0].add(row, line_start, line_end, rollups_.offset_secs);
}

// Uses up the builder, whose rollups are moved out. Coarser levels come from buckets, not rows, so
// the rows need not be kept.
RecordingRollups RollupBuilder::finish() && {
    for (int i = 1; i < ROLLUP_LEVELS; ++i) {
        RollupLevel& level = rollups_.levels[i];
        // Buckets are in time order, and each finer interval lies in one coarser interval.
        for (const RollupBucket& finer : rollups_.levels[i - 1].buckets) {
            const qint64 start =
                interval_start(finer.start_msecs, level.interval_msecs, rollups_.offset_secs);
            if (level.buckets.empty() || level.buckets.back().start_msecs != start) {
                level.buckets.push_back(empty_bucket(start, finer.first_byte));
            }
            level.buckets.back().merge(finer);
        }
    }
    return std::move(rollups_);
}
