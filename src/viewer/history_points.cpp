#include "viewer/history_points.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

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

// Lines being drawn, one per lane: the points so far, and each builder with its column in hand.
struct Drawing {
    Drawing(int lane_count, double from, double to, int columns)
        : lanes(static_cast<std::size_t>(lane_count)) {
        lines.reserve(lanes.size());
        for (LanePoints& lane : lanes) lines.emplace_back(from, to, columns, lane);
    }
    Drawing(const Drawing& other) : lanes(other.lanes), lines(other.lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) lines[i].write_to(lanes[i]);
    }
    Drawing& operator=(const Drawing&) = delete;

    std::vector<LanePoints> finished() && {
        for (EnvelopeBuilder& line : lines) line.finish();
        return std::move(lanes);
    }

    std::vector<LanePoints> lanes;
    std::vector<EnvelopeBuilder> lines;
};

// The newest recording, when no recording after it shows in [from, to]: the one whose rows are
// followed, and the last one a drawing or a summary goes through.
std::optional<std::size_t> newest_drawn_last(const History& history, qint64 from, qint64 to) {
    const HistoryRecording* newest = history.newest();
    const auto& recordings = history.recordings();
    for (std::size_t i = recordings.size(); i-- > 0;) {
        if (!overlaps(*recordings[i], from, to)) continue;
        if (recordings[i].get() == newest) return i;
        return std::nullopt;
    }
    return std::nullopt;
}

// Where a pass through the recordings stood: in recording `recording`, at interval `bucket` of
// its window, which starts at `first`.
struct Position {
    std::size_t recording = 0;
    std::size_t bucket = 0;
    std::size_t first = 0;
};

// Adds the intervals from `begin` on of the window [first, last) of `level`; the line breaks
// where the rows paused for longer than the recording's gap. Before interval `mark` (when in
// [begin, last)) `at_mark` is called.
template <typename AtMark>
void add_buckets(const HistoryRecording& recording, const RollupLevel& level, std::size_t first,
                 std::size_t begin, std::size_t last, EnvelopeBuilder& line, std::size_t mark,
                 AtMark&& at_mark) {
    const qint64 gap = gap_of(recording);
    for (std::size_t i = begin; i < last; ++i) {
        if (i == mark) at_mark();
        const RollupBucket& bucket = level.buckets[i];
        if (i > first && bucket.first_row_msecs() - level.buckets[i - 1].last_row_msecs() > gap) {
            line.gap();
        }
        line.add(span_of(bucket));
    }
}

// Draws the rollups of the recordings, from the first or from where `resume` stood. When `keep`
// is given and the newest recording is drawn last, `keep` is called with the drawing and the
// position just before that recording's last interval in view.
void draw_rollups(const History& history, RollupResolution resolution, qint64 from, qint64 to,
                  const std::optional<Position>& resume, Drawing& drawing,
                  const std::function<void(const Drawing&, const Position&)>& keep) {
    const auto& recordings = history.recordings();
    const std::optional<std::size_t> newest =
        keep ? newest_drawn_last(history, from, to) : std::nullopt;
    for (std::size_t r = resume ? resume->recording : 0; r < recordings.size(); ++r) {
        const HistoryRecording& recording = *recordings[r];
        if (!overlaps(recording, from, to)) continue;
        EnvelopeBuilder& line = drawing.lines[static_cast<std::size_t>(recording.lane)];
        const RollupLevel& level = recording.rollups.level(resolution);
        // Plain variables, not a structured binding: the lambda below uses them, and clang 14
        // (the sanitizer builds' compiler) cannot capture a binding yet.
        std::size_t first = 0;
        std::size_t last = 0;
        std::tie(first, last) = buckets_around(level, from, to);
        std::size_t begin = first;
        if (resume && r == resume->recording) {
            first = resume->first;
            begin = resume->bucket;
        } else {
            line.gap();
        }
        const std::size_t mark = newest == r && last > first ? last - 1 : last;
        add_buckets(recording, level, first, begin, last, line, mark, [&] {
            keep(drawing, Position{r, mark, first});
        });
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
    : from_(from), scale_(columns / std::max(to - from, 1e-3)), columns_(columns), out_(&out) {}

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
    if (out_->keys.empty()) return;
    if (std::all_of(out_->values.begin(), out_->values.end(),
                    [](const std::vector<double>& v) { return std::isnan(v.back()); })) {
        return;
    }
    out_->keys.push_back(out_->keys.back());
    for (auto& values : out_->values) values.push_back(NaN);
}

void EnvelopeBuilder::finish() { flush(); }

void EnvelopeBuilder::flush() {
    if (!pending_) return;
    pending_ = false;
    out_->keys.push_back(current_.first);
    for (int s = 0; s < SERIES_COUNT; ++s) out_->values[s].push_back(current_.lows[s]);
    bool spread = current_.last > current_.first;
    for (int s = 0; s < SERIES_COUNT && !spread; ++s) {
        spread = current_.highs[s] != current_.lows[s] && !std::isnan(current_.highs[s]);
    }
    if (!spread) return;
    out_->keys.push_back(current_.last);
    for (int s = 0; s < SERIES_COUNT; ++s) out_->values[s].push_back(current_.highs[s]);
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
    Drawing drawing(history.lane_count(), from, to, columns);
    const std::optional<RollupResolution> resolution = rollup_for_view(to - from, columns);
    const qint64 from_ms = msecs_of(from);
    const qint64 to_ms = msecs_of(to);
    // Recordings are in start order, so a lane's line meets its recordings one after another.
    if (resolution) {
        draw_rollups(history, *resolution, from_ms, to_ms, std::nullopt, drawing, {});
    } else {
        for (const auto& recording : history.recordings()) {
            if (!overlaps(*recording, from_ms, to_ms)) continue;
            EnvelopeBuilder& line = drawing.lines[static_cast<std::size_t>(recording->lane)];
            line.gap();
            const auto [begin, end] = raw_byte_range(*recording, from_ms, to_ms);
            add_raw(*recording, raw_rows.rows(recording->path, begin, end), line);
        }
    }
    raw_rows.sweep();
    return std::move(drawing).finished();
}

struct FollowedPoints::Resume {
    // What it was drawn for.
    double from = 0;
    double to = 0;
    int columns = 0;
    RollupResolution resolution = RollupResolution::Minute;
    quint64 changes = 0;
    const HistoryRecording* newest = nullptr;
    // Where it stood, and what it had drawn by then.
    Position position;
    Drawing drawing;
};

FollowedPoints::FollowedPoints() = default;
FollowedPoints::~FollowedPoints() = default;

std::vector<LanePoints> FollowedPoints::points(const History& history, double from, double to,
                                               int columns, RawRowCache& raw_rows) {
    const std::optional<RollupResolution> resolution = rollup_for_view(to - from, columns);
    std::unique_ptr<Resume> kept = std::move(resume_);
    if (!resolution) return history_points(history, from, to, columns, raw_rows);
    const bool goes_on = kept && kept->from == from && kept->to == to && kept->columns == columns &&
                         kept->resolution == *resolution && kept->changes == history.changes() &&
                         kept->newest == history.newest();
    Drawing drawing =
        goes_on ? Drawing(kept->drawing) : Drawing(history.lane_count(), from, to, columns);
    const auto keep = [&](const Drawing& at, const Position& position) {
        resume_ = std::unique_ptr<Resume>(new Resume{
            from, to, columns, *resolution, history.changes(), history.newest(), position, at});
    };
    draw_rollups(history, *resolution, msecs_of(from), msecs_of(to),
                 goes_on ? std::optional(kept->position) : std::nullopt, drawing, keep);
    raw_rows.sweep();
    return std::move(drawing).finished();
}

namespace {

// The values of each series a summary has met so far.
struct Totals {
    qint64 count = 0;
    double sum = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    void add(double value) {
        ++count;
        sum += value;
        min = std::min(min, value);
        max = std::max(max, value);
    }
    void add(const RollupBucket& bucket, int series) {
        count += bucket.counts[series];
        sum += bucket.sums[series];
        min = std::min(min, double(bucket.mins[series]));
        max = std::max(max, double(bucket.maxs[series]));
    }
};
using SeriesTotals = std::array<Totals, SERIES_COUNT>;

std::array<SeriesSummary, SERIES_COUNT> summaries_of(const SeriesTotals& totals) {
    std::array<SeriesSummary, SERIES_COUNT> summaries;
    for (int s = 0; s < SERIES_COUNT; ++s) {
        if (totals[s].count == 0) continue;
        summaries[s] = {totals[s].count, totals[s].min, totals[s].sum / totals[s].count,
                        totals[s].max};
    }
    return summaries;
}

// The intervals of `level` of each recording but `except` overlapping [from, to].
std::size_t buckets_in(const History& history, int level, qint64 from, qint64 to,
                       const HistoryRecording* except) {
    std::size_t buckets = 0;
    for (const auto& recording : history.recordings()) {
        if (recording.get() == except) continue;
        const auto [first, last] = recording->rollups.levels[level].overlapping(from, to);
        buckets += last - first;
    }
    return buckets;
}

// Adds the intervals at `level` of the recordings, from the first or from where `resume` stood;
// when `keep` is given and the newest recording comes last, it is called just before that
// recording's last interval in [from, to].
void sum_rollups(const History& history, int level, qint64 from, qint64 to,
                 const std::optional<Position>& resume, SeriesTotals& totals,
                 const std::function<void(const SeriesTotals&, const Position&)>& keep) {
    const auto& recordings = history.recordings();
    const std::optional<std::size_t> newest =
        keep ? newest_drawn_last(history, from, to) : std::nullopt;
    for (std::size_t r = resume ? resume->recording : 0; r < recordings.size(); ++r) {
        const RollupLevel& rollup = recordings[r]->rollups.levels[level];
        auto [first, last] = rollup.overlapping(from, to);
        if (resume && r == resume->recording) first = resume->bucket;
        const std::size_t mark = newest == r && last > first ? last - 1 : last;
        for (std::size_t i = first; i < last; ++i) {
            if (i == mark) keep(totals, Position{r, i, 0});
            const RollupBucket& bucket = rollup.buckets[i];
            for (int s = 0; s < SERIES_COUNT; ++s) {
                if (bucket.counts[s] > 0) totals[s].add(bucket, s);
            }
        }
    }
}

// The finest level whose intervals in [from, to] number at most SUMMARY_BUCKETS (the day
// level whatever their number), counting `newest` apart from the rest: `counted` holds each
// level's count of the rest as far as known, and is filled in as far as needed.
int summary_level(const History& history, qint64 from, qint64 to, const HistoryRecording* newest,
                  std::vector<std::size_t>& counted) {
    int level = 0;
    for (; level < ROLLUP_LEVELS - 1; ++level) {
        if (counted.size() <= static_cast<std::size_t>(level)) {
            counted.push_back(buckets_in(history, level, from, to, newest));
        }
        std::size_t buckets = counted[level];
        if (newest != nullptr) {
            const auto [first, last] = newest->rollups.levels[level].overlapping(from, to);
            buckets += last - first;
        }
        if (buckets <= SUMMARY_BUCKETS) break;
    }
    return level;
}

// The rows the chart draws, zoomed in past the finest rollup (their cache is filled already).
SeriesTotals sum_rows(const History& history, double from, double to, RawRowCache& raw_rows) {
    SeriesTotals totals;
    const qint64 from_ms = msecs_of(from);
    const qint64 to_ms = msecs_of(to);
    for (const auto& recording : history.recordings()) {
        if (!overlaps(*recording, from_ms, to_ms)) continue;
        const auto [begin, end] = raw_byte_range(*recording, from_ms, to_ms);
        const RawRows& rows = raw_rows.rows(recording->path, begin, end);
        for (std::size_t i = 0; i < rows.seconds.size(); ++i) {
            if (rows.seconds[i] < from || rows.seconds[i] > to) continue;
            for (int s = 0; s < SERIES_COUNT; ++s) {
                if (!std::isnan(rows.values[s][i])) totals[s].add(rows.values[s][i]);
            }
        }
    }
    return totals;
}

}  // namespace

struct FollowedSummary::Resume {
    // What it was summed for.
    double from = 0;
    double to = 0;
    int columns = 0;
    quint64 changes = 0;
    const HistoryRecording* newest = nullptr;
    std::vector<std::size_t> counted;  // intervals per level of all recordings but the newest
    int level = 0;
    // Where it stood, and what it had summed by then.
    Position position;
    SeriesTotals totals;
};

FollowedSummary::FollowedSummary() = default;
FollowedSummary::~FollowedSummary() = default;

std::array<SeriesSummary, SERIES_COUNT> FollowedSummary::summarize(const History& history,
                                                                   double from, double to,
                                                                   int columns,
                                                                   RawRowCache& raw_rows) {
    const qint64 from_ms = msecs_of(from);
    const qint64 to_ms = msecs_of(to);
    std::unique_ptr<Resume> kept = std::move(resume_);
    const HistoryRecording* newest = history.newest();
    const bool same_view = kept && kept->from == from && kept->to == to &&
                           kept->columns == columns && kept->changes == history.changes() &&
                           kept->newest == newest;
    std::vector<std::size_t> counted = same_view ? kept->counted : std::vector<std::size_t>();
    const int level = summary_level(history, from_ms, to_ms, newest, counted);
    if (!rollup_for_view(to - from, columns) && level == 0) {
        return summaries_of(sum_rows(history, from, to, raw_rows));
    }
    const bool goes_on = same_view && kept->level == level;
    SeriesTotals totals = goes_on ? kept->totals : SeriesTotals();
    const auto keep = [&](const SeriesTotals& at, const Position& position) {
        resume_ = std::unique_ptr<Resume>(
            new Resume{from, to, columns, history.changes(), newest, counted, level, position, at});
    };
    sum_rollups(history, level, from_ms, to_ms,
                goes_on ? std::optional(kept->position) : std::nullopt, totals, keep);
    return summaries_of(totals);
}
