#pragma once

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "logfile/large_page_allocator.h"
#include "logfile/log_reader.h"

// What a recording holds, per interval of time, without its rows: per series the count, sum,
// lowest and highest value, and where the interval's rows lie in the file. Intervals are counted
// from midnight of local standard time (the zone's standard offset all year), so an hour here is
// the hour the air-quality figures average over. The size grows with the time a recording spans,
// never with its number of rows per interval.

inline constexpr int ROLLUP_SERIES = 6;

struct RollupBucket {
    qint64 start_msecs = 0;   // the interval's start, ms since the epoch
    qint64 first_byte = 0;    // where the line of its first row starts in the file
    quint32 byte_count = 0;   // from there to the end of the line of its last row
    quint32 rows = 0;         // rows whose time falls in the interval
    qint32 first_row_ms = 0;  // the time of its earliest and latest row, after start_msecs
    qint32 last_row_ms = 0;
    std::array<quint32, ROLLUP_SERIES> counts{};  // numeric values per series
    std::array<float, ROLLUP_SERIES> mins{};      // meaningful where counts[i] > 0
    std::array<float, ROLLUP_SERIES> maxs{};
    std::array<double, ROLLUP_SERIES> sums{};

    qint64 first_row_msecs() const { return start_msecs + first_row_ms; }
    qint64 last_row_msecs() const { return start_msecs + last_row_ms; }
    qint64 end_byte() const { return first_byte + byte_count; }

    // Counts a row of this interval whose line lies at [line_start, line_end) in the file.
    void add(const LogRecord& row, qint64 line_start, qint64 line_end) {
        const auto at = static_cast<qint32>(row.msecs_since_epoch - start_msecs);
        if (rows == 0) {
            first_byte = line_start;
            byte_count = static_cast<quint32>(line_end - line_start);
            first_row_ms = last_row_ms = at;
        } else {
            const qint64 end = std::max(end_byte(), line_end);
            first_byte = std::min(first_byte, line_start);
            byte_count = static_cast<quint32>(end - first_byte);
            first_row_ms = std::min(first_row_ms, at);
            last_row_ms = std::max(last_row_ms, at);
        }
        ++rows;
        for (int i = 0; i < ROLLUP_SERIES; ++i) {
            if (row.kinds[i] != LogFieldKind::Number) continue;
            const auto value = static_cast<float>(row.values[i]);
            if (counts[i] == 0) {
                mins[i] = maxs[i] = value;
            } else {
                mins[i] = std::min(mins[i], value);
                maxs[i] = std::max(maxs[i], value);
            }
            ++counts[i];
            sums[i] += row.values[i];
        }
    }
    // Adds the figures of another part of this interval, or of an interval inside it.
    void merge(const RollupBucket& other);
};

// The levels every recording is rolled up at, finest first.
enum class RollupResolution { Minute, Hour, Day };
inline constexpr int ROLLUP_LEVELS = 3;
inline constexpr std::array<qint64, ROLLUP_LEVELS> ROLLUP_INTERVAL_MSECS{60'000, 3'600'000,
                                                                         86'400'000};

// The room a level's buckets are given when a recording is read whole: a recording followed
// after that does not copy all its intervals to a larger vector with its first new interval.
inline std::size_t with_room_to_grow(std::size_t buckets) { return buckets + buckets / 16 + 1; }

// The intervals of one resolution that hold rows, in time order.
struct RollupLevel {
    qint64 interval_msecs = 0;
    std::vector<RollupBucket, LargePageAllocator<RollupBucket>> buckets;

    // Adds a row; `offset_secs` is the zone's standard offset from UTC. Rows come in time order;
    // one from an earlier interval (the clock set back) joins that interval.
    void add(const LogRecord& row, qint64 line_start, qint64 line_end, qint64 offset_secs) {
        // Most rows fall into the last interval, found without a division.
        const qint64 at = row.msecs_since_epoch;
        if (!buckets.empty() && at >= buckets.back().start_msecs &&
            at < buckets.back().start_msecs + interval_msecs) {
            buckets.back().add(row, line_start, line_end);
        } else {
            add_to_other_interval(row, line_start, line_end, offset_secs);
        }
    }
    // [first, last) of the buckets whose interval overlaps [from_msecs, to_msecs].
    std::pair<std::size_t, std::size_t> overlapping(qint64 from_msecs, qint64 to_msecs) const;
    // Appends the buckets of the rows that follow in the same recording, joining an interval
    // that both hold.
    void append(const RollupLevel& later);
    // add() for a row that starts an interval or goes back to an earlier one.
    void add_to_other_interval(const LogRecord& row, qint64 line_start, qint64 line_end,
                               qint64 offset_secs);
};

// The interval between rows a recording was made with: the median spacing of its first rows,
// kept as a small tally so parts of a file read apart can be joined.
class SpacingEstimate {
public:
    // Called at every row: once the tally is full, it returns at once.
    void add(qint64 previous_msecs, qint64 msecs) {
        if (seen_ < TALLIED) tally(msecs - previous_msecs);
    }
    void merge(const SpacingEstimate& later);
    // The median spacing, or 0 before two rows were seen.
    qint64 interval_msecs() const { return median_ ? *median_ : median(); }
    // How many spacings the tally holds.
    quint32 seen() const { return seen_; }
    const std::vector<std::pair<qint64, quint32>>& tally() const { return tally_; }
    void set_tally(std::vector<std::pair<qint64, quint32>> tally);

private:
    // Enough spacings for a steady median; a recording's interval does not change while it runs.
    static constexpr quint32 TALLIED = 1000;
    void tally(qint64 spacing);
    qint64 median() const;

    std::vector<std::pair<qint64, quint32>> tally_;  // spacing, how often; sorted by spacing
    quint32 seen_ = 0;
    // The median, asked for at every row: kept until the tally changes, which it stops doing
    // once it is full.
    mutable std::optional<qint64> median_;
};

// Rows farther apart than this are a gap, drawn as a break of the line: three intervals, and at
// least two seconds more than one (rows written with a second's jitter are not a gap).
inline qint64 gap_threshold_msecs(qint64 interval_msecs) {
    return std::max(3 * interval_msecs, interval_msecs + 2000);
}

// Everything kept of one recording in memory.
struct RecordingRollups {
    std::array<RollupLevel, ROLLUP_LEVELS> levels;
    SpacingEstimate spacing;
    qint64 rows = 0;
    qint64 skipped_rows = 0;  // lines that are not rows
    qint64 first_msecs = 0;   // earliest and latest row time; meaningful when rows > 0
    qint64 last_msecs = 0;
    qint64 last_row_msecs = 0;  // time of the row last added, for the spacing estimate
    qint64 offset_secs = 0;     // the standard offset the intervals are aligned to

    RecordingRollups();
    explicit RecordingRollups(qint64 offset_secs);

    const RollupLevel& level(RollupResolution resolution) const {
        return levels[static_cast<int>(resolution)];
    }
    // Appends the rollups of the part of the file that follows the part these hold.
    void append(const RecordingRollups& later);
    void append(RecordingRollups&& later);
};

// Builds the rollups of rows read in one go. Each row is added to its minute only; the hours and
// days are summed from the minutes at the end, so a row costs one bucket instead of one per level.
class RollupBuilder {
public:
    explicit RollupBuilder(qint64 offset_secs);
    void add(const LogRecord& row, qint64 line_start, qint64 line_end);
    void skip_rows(qint64 count) { rollups_.skipped_rows += count; }
    RecordingRollups finish() &&;

private:
    RecordingRollups rollups_;
};
