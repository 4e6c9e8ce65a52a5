#pragma once

#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "viewer/history.h"
#include "viewer/viewer_series.h"

// What the charts draw of a history for a time range: per lane one line per series, reduced to
// what the plot's pixel columns can show. Far out the rollups are drawn (each interval's lowest
// and highest value); zoomed in past the finest rollup, the rows themselves, read from the file
// for the range alone. A gap in the rows and the time between recordings break the line (a NaN
// point), so nothing is drawn as a ramp across them.

struct LanePoints {
    std::vector<double> keys;  // seconds since the epoch, shared by all series of the lane
    std::array<std::vector<double>, SERIES_COUNT> values;  // NaN breaks the line
};

// A stretch of time and the lowest and highest value of each series in it (NaN: none).
struct PlotSpan {
    double first = 0;
    double last = 0;
    std::array<double, SERIES_COUNT> lows{};
    std::array<double, SERIES_COUNT> highs{};
};

// Reduces spans, given in time order, to at most two points per pixel column of [from, to]: the
// lowest values at the column's first time, the highest at its last. One column either side of
// the range is kept, so lines run on to the edges.
class EnvelopeBuilder {
public:
    EnvelopeBuilder(double from, double to, int columns, LanePoints& out);
    void add(const PlotSpan& span);
    // The line breaks here.
    void gap();
    void finish();
    bool empty() const { return out_->keys.empty() && !pending_; }
    // Writes on into `out` from now on: a copy of all it wrote so far, taken with this builder.
    void write_to(LanePoints& out) { out_ = &out; }

private:
    int column_of(double at) const;
    void flush();

    double from_;
    double scale_;
    int columns_;
    LanePoints* out_;
    bool pending_ = false;
    int column_ = 0;
    PlotSpan current_;
};

// The rollup to draw for `span_secs` across `columns` pixels: the coarsest whose intervals are
// at most two pixels wide; nullopt when even the finest is wider, so rows are drawn.
std::optional<RollupResolution> rollup_for_view(double span_secs, int columns);

// Rows of one stretch of a recording, in time order.
struct RawRows {
    std::vector<double> seconds;
    std::array<std::vector<double>, SERIES_COUNT> values;  // NaN for "-" and text
};

// The rows whose lines lie in [begin, end) of the file at `path` (line starts); empty when it
// cannot be read.
RawRows read_raw_rows(const QString& path, qint64 begin, qint64 end);

// Keeps the rows last read per recording, so a redraw of the same range reads nothing.
class RawRowCache {
public:
    const RawRows& rows(const QString& path, qint64 begin, qint64 end);
    // Forgets the rows of recordings not asked for since the last call.
    void sweep();
    void clear() { entries_.clear(); }

private:
    struct Entry {
        qint64 begin = 0;
        qint64 end = 0;
        RawRows rows;
        bool used = false;
    };
    std::map<QString, Entry> entries_;
};

// The points of every lane of `history` for [from, to] seconds, across `columns` pixels.
std::vector<LanePoints> history_points(const History& history, double from, double to, int columns,
                                       RawRowCache& raw_rows);

// history_points() for a chart that draws again as rows are followed. Recordings are drawn one
// after another, interval by interval; where that stood before the last interval of the last
// recording drawn is kept. While the view, its columns and the history's recordings stay as
// they were (History::changes()), and rows are only added from that interval on, the next draw
// goes on from there: following a row costs the same whatever the history's length. Zoomed in
// to the rows, everything is drawn again (such a view holds few rows).
class FollowedPoints {
public:
    FollowedPoints();
    ~FollowedPoints();
    std::vector<LanePoints> points(const History& history, double from, double to, int columns,
                                   RawRowCache& raw_rows);

private:
    struct Resume;
    std::unique_ptr<Resume> resume_;
};

// Min, mean and max of one series over a range, from the rollups.
struct SeriesSummary {
    qint64 count = 0;  // values
    double min = 0;
    double mean = 0;
    double max = 0;
};

// The summary of each series over [from, to]: over the intervals of the finest rollup that keeps
// the work small (a few thousand intervals); zoomed in past the finest (for a chart `columns`
// pixels wide), over the rows on screen. Brought up to date as rows are followed: as
// FollowedPoints, a pass goes on from where the last one stood before the last interval it
// summed, while the range and the history's recordings stay as they were.
class FollowedSummary {
public:
    FollowedSummary();
    ~FollowedSummary();
    std::array<SeriesSummary, SERIES_COUNT> summarize(const History& history, double from,
                                                      double to, int columns,
                                                      RawRowCache& raw_rows);

private:
    struct Resume;
    std::unique_ptr<Resume> resume_;
};
