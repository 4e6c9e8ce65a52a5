#include "viewer/history_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "logfile/log_file_reader.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The summary looks at no more intervals than this, whatever the range.
constexpr std::size_t SUMMARY_BUCKETS = 20000;

double seconds_of(qint64 msecs) { return static_cast<double>(msecs) / 1000.0; }
qint64 msecs_of(double seconds) { return static_cast<qint64>(std::floor(seconds * 1000.0)); }

bool overlaps(const HistoryRecording& recording, qint64 from, qint64 to) {
    return recording.has_rows() && recording.rollups.first_msecs <= to &&
           recording.rollups.last_msecs >= from;
}

qint64 gap_of(const HistoryRecording& recording) {
    qint64 interval = recording.rollups.spacing.interval_msecs();
    if (interval <= 0) interval = 1000;
    return gap_threshold_msecs(interval);
}

// The buckets of `level` overlapping [from, to], with one more either side.
std::pair<std::size_t, std::size_t> buckets_around(const RollupLevel& level, qint64 from,
                                                   qint64 to) {
    auto [first, last] = level.overlapping(from, to);
    if (first > 0) --first;
    if (last < level.buckets.size()) ++last;
    return {first, last};
}

// Where the rows of [from, to] (and one minute either side) lie in the recording's file.
std::pair<qint64, qint64> raw_byte_range(const HistoryRecording& recording, qint64 from,
                                         qint64 to) {
    const RollupLevel& minutes = recording.rollups.level(RollupResolution::Minute);
    const auto [first, last] = buckets_around(minutes, from, to);
    if (first >= last) return {0, 0};
    qint64 begin = minutes.buckets[first].first_byte;
    qint64 end = minutes.buckets[first].end_byte();
    for (std::size_t i = first + 1; i < last; ++i) {
        begin = std::min(begin, minutes.buckets[i].first_byte);
        end = std::max(end, minutes.buckets[i].end_byte());
    }
    return {begin, end};
}

PlotSpan span_of(const RollupBucket& bucket) {
    PlotSpan span;
    span.first = seconds_of(bucket.first_row_msecs());
    span.last = seconds_of(bucket.last_row_msecs());
    for (int s = 0; s < SERIES_COUNT; ++s) {
        const bool any = bucket.counts[s] > 0;
        span.lows[s] = any ? bucket.mins[s] : NaN;
        span.highs[s] = any ? bucket.maxs[s] : NaN;
    }
    return span;
}

void add_rollup(const HistoryRecording& recording, RollupResolution resolution, qint64 from,
                qint64 to, EnvelopeBuilder& line) {
    const RollupLevel& level = recording.rollups.level(resolution);
    const auto [first, last] = buckets_around(level, from, to);
    const qint64 gap = gap_of(recording);
    for (std::size_t i = first; i < last; ++i) {
        const RollupBucket& bucket = level.buckets[i];
        if (i > first && bucket.first_row_msecs() - level.buckets[i - 1].last_row_msecs() > gap) {
            line.gap();
        }
        line.add(span_of(bucket));
    }
}

void add_raw(const HistoryRecording& recording, const RawRows& rows, EnvelopeBuilder& line) {
    const double gap = seconds_of(gap_of(recording));
    PlotSpan span;
    for (std::size_t i = 0; i < rows.seconds.size(); ++i) {
        if (i > 0 && rows.seconds[i] - rows.seconds[i - 1] > gap) line.gap();
        span.first = span.last = rows.seconds[i];
        for (int s = 0; s < SERIES_COUNT; ++s) span.lows[s] = span.highs[s] = rows.values[s][i];
        line.add(span);
    }
}

}  // namespace

EnvelopeBuilder::EnvelopeBuilder(double from, double to, int columns, LanePoints& out)
    : from_(from), scale_(columns / std::max(to - from, 1e-3)), columns_(columns), out_(out) {}

int EnvelopeBuilder::column_of(double at) const {
    const double column = std::floor((at - from_) * scale_);
    return static_cast<int>(std::clamp(column, -1.0, static_cast<double>(columns_)));
}

void EnvelopeBuilder::add(const PlotSpan& span) {
    const int column = column_of(span.first);
    if (pending_ && column != column_) flush();
    if (!pending_) {
        pending_ = true;
        column_ = column;
        current_ = span;
        return;
    }
    current_.first = std::min(current_.first, span.first);
    current_.last = std::max(current_.last, span.last);
    for (int s = 0; s < SERIES_COUNT; ++s) {
        current_.lows[s] = std::fmin(current_.lows[s], span.lows[s]);
        current_.highs[s] = std::fmax(current_.highs[s], span.highs[s]);
    }
}

void EnvelopeBuilder::gap() {
    flush();
    // Nothing to break before the first point, and one break is enough.
    if (out_.keys.empty()) return;
    if (std::all_of(out_.values.begin(), out_.values.end(),
                    [](const std::vector<double>& v) { return std::isnan(v.back()); })) {
        return;
    }
    out_.keys.push_back(out_.keys.back());
    for (auto& values : out_.values) values.push_back(NaN);
}

void EnvelopeBuilder::finish() { flush(); }

void EnvelopeBuilder::flush() {
    if (!pending_) return;
    pending_ = false;
    out_.keys.push_back(current_.first);
    for (int s = 0; s < SERIES_COUNT; ++s) out_.values[s].push_back(current_.lows[s]);
    bool spread = current_.last > current_.first;
    for (int s = 0; s < SERIES_COUNT && !spread; ++s) {
        spread = current_.highs[s] != current_.lows[s] && !std::isnan(current_.highs[s]);
    }
    if (!spread) return;
    out_.keys.push_back(current_.last);
    for (int s = 0; s < SERIES_COUNT; ++s) out_.values[s].push_back(current_.highs[s]);
}

std::optional<RollupResolution> rollup_for_view(double span_secs, int columns) {
    const double pixel_msecs = span_secs * 1000.0 / std::max(columns, 1);
    std::optional<RollupResolution> chosen;
    for (int i = 0; i < ROLLUP_LEVELS; ++i) {
        if (static_cast<double>(ROLLUP_INTERVAL_MSECS[i]) <= 2 * pixel_msecs) {
            chosen = static_cast<RollupResolution>(i);
        }
    }
    return chosen;
}

RawRows read_raw_rows(const QString& path, qint64 begin, qint64 end) {
    RawRows rows;
    LogFileReader reader(path);
    if (end <= begin || !reader.open(begin, end)) return rows;
    reader.read_all([&](const LogRecord& row, const LogLine&) {
        rows.seconds.push_back(seconds_of(row.msecs_since_epoch));
        for (int s = 0; s < SERIES_COUNT; ++s) rows.values[s].push_back(row.values[s]);
    });
    // A clock set back writes rows out of time order; lines are drawn in time order.
    if (!std::is_sorted(rows.seconds.begin(), rows.seconds.end())) {
        std::vector<std::size_t> order(rows.seconds.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return rows.seconds[a] < rows.seconds[b];
        });
        RawRows sorted;
        for (const std::size_t i : order) {
            sorted.seconds.push_back(rows.seconds[i]);
            for (int s = 0; s < SERIES_COUNT; ++s) sorted.values[s].push_back(rows.values[s][i]);
        }
        return sorted;
    }
    return rows;
}

const RawRows& RawRowCache::rows(const QString& path, qint64 begin, qint64 end) {
    Entry& entry = entries_[path];
    if (entry.begin != begin || entry.end != end || entry.rows.seconds.empty()) {
        entry.begin = begin;
        entry.end = end;
        entry.rows = read_raw_rows(path, begin, end);
    }
    entry.used = true;
    return entry.rows;
}

void RawRowCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.used) {
            it = entries_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

std::vector<LanePoints> history_points(const History& history, double from, double to, int columns,
                                       RawRowCache& raw_rows) {
    std::vector<LanePoints> lanes(static_cast<std::size_t>(history.lane_count()));
    std::vector<EnvelopeBuilder> lines;
    lines.reserve(lanes.size());
    for (LanePoints& lane : lanes) lines.emplace_back(from, to, columns, lane);
    const std::optional<RollupResolution> resolution = rollup_for_view(to - from, columns);
    const qint64 from_ms = msecs_of(from);
    const qint64 to_ms = msecs_of(to);
    // Recordings are in start order, so a lane's line meets its recordings one after another.
    for (const auto& recording : history.recordings()) {
        if (!overlaps(*recording, from_ms, to_ms)) continue;
        EnvelopeBuilder& line = lines[static_cast<std::size_t>(recording->lane)];
        line.gap();
        if (resolution) {
            add_rollup(*recording, *resolution, from_ms, to_ms, line);
        } else {
            const auto [begin, end] = raw_byte_range(*recording, from_ms, to_ms);
            add_raw(*recording, raw_rows.rows(recording->path, begin, end), line);
        }
    }
    for (EnvelopeBuilder& line : lines) line.finish();
    raw_rows.sweep();
    return lanes;
}

std::array<SeriesSummary, SERIES_COUNT> summarize_history(const History& history, double from,
                                                          double to, int columns,
                                                          RawRowCache& raw_rows) {
    struct Totals {
        qint64 count = 0;
        double sum = 0;
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
    };
    std::array<Totals, SERIES_COUNT> totals;
    const qint64 from_ms = msecs_of(from);
    const qint64 to_ms = msecs_of(to);
    int level = 0;
    for (; level < ROLLUP_LEVELS - 1; ++level) {
        std::size_t buckets = 0;
        for (const auto& recording : history.recordings()) {
            const auto [first, last] = recording->rollups.levels[level].overlapping(from_ms, to_ms);
            buckets += last - first;
        }
        if (buckets <= SUMMARY_BUCKETS) break;
    }
    // The rows themselves when the chart draws them: their cache is filled already.
    const bool rows_drawn = !rollup_for_view(to - from, columns) && level == 0;
    for (const auto& recording : history.recordings()) {
        if (!overlaps(*recording, from_ms, to_ms)) continue;
        if (rows_drawn) {
            const auto [begin, end] = raw_byte_range(*recording, from_ms, to_ms);
            const RawRows& rows = raw_rows.rows(recording->path, begin, end);
            for (std::size_t i = 0; i < rows.seconds.size(); ++i) {
                if (rows.seconds[i] < from || rows.seconds[i] > to) continue;
                for (int s = 0; s < SERIES_COUNT; ++s) {
                    const double value = rows.values[s][i];
                    if (std::isnan(value)) continue;
                    Totals& t = totals[s];
                    ++t.count;
                    t.sum += value;
                    t.min = std::min(t.min, value);
                    t.max = std::max(t.max, value);
                }
            }
            continue;
        }
        const RollupLevel& rollup = recording->rollups.levels[level];
        const auto [first, last] = rollup.overlapping(from_ms, to_ms);
        for (std::size_t i = first; i < last; ++i) {
            const RollupBucket& bucket = rollup.buckets[i];
            for (int s = 0; s < SERIES_COUNT; ++s) {
                if (bucket.counts[s] == 0) continue;
                Totals& t = totals[s];
                t.count += bucket.counts[s];
                t.sum += bucket.sums[s];
                t.min = std::min(t.min, double(bucket.mins[s]));
                t.max = std::max(t.max, double(bucket.maxs[s]));
            }
        }
    }
    std::array<SeriesSummary, SERIES_COUNT> summaries;
    for (int s = 0; s < SERIES_COUNT; ++s) {
        if (totals[s].count == 0) continue;
        summaries[s] = {totals[s].count, totals[s].min, totals[s].sum / totals[s].count,
                        totals[s].max};
    }
    return summaries;
}
