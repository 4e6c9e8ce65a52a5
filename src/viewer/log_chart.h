#pragma once

#include <qcustomplot.h>

#include <array>
#include <vector>

#include "viewer/history.h"
#include "viewer/history_points.h"
#include "viewer/plot_outline.h"
#include "viewer/viewer_series.h"

// Two stacked plots over one time axis: the STD series above, the ATM series below, as recorded
// (the guidelines and the AQI bands apply to means, so they go with the air-quality chart). The
// plot only ever holds what its pixel columns can show; every change of the range draws that
// range again from the history's rollups (or, zoomed in far, from the rows of the range), and
// paints it only when that changes what is on screen. Recordings that overlap in time are drawn
// as separate lines, dashed.
//
// The view is pinned to the newest data until the user zooms or pans: first to the newest
// recording; "latest" pins it again at the width shown, "reset view" to the whole history. It
// never shows less than MIN_SPAN_SECS, nor much more than the history. A pinned view follows the
// data's end a pixel column at a time (pinned_view.h).
class LogChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit LogChart(QWidget* parent = nullptr);

    static constexpr double MIN_SPAN_SECS = 10.0;

    // The history to draw; owned by the caller and alive as long as this chart uses it.
    void set_history(const History* history);
    // The history changed (rows added, recordings read): follows it when pinned, draws again.
    void history_changed();
    // Shows the newest recording, following it.
    void show_newest_recording();

    void set_series_visible(int column, bool visible);
    bool series_visible(int column) const;

    void reset_view();
    void show_latest();
    // Shows [from, to] as if the user had chosen it: the view is no longer pinned.
    void show_range(double from, double to);
    bool pinned() const { return pin_ != Pin::None; }

    // The time range shown, in seconds since the epoch.
    QCPRange time_range() const;
    // The axis that draws `group`'s values, for mapping values to pixels.
    QCPAxis* value_axis(SeriesGroup group) const;
    QCPAxisRect* plot_rect(SeriesGroup group) const;

    // Draws the chart at `size` pixels as PNG or SVG into `device`; false when that fails.
    bool write_png(QIODevice& device, QSize size);
    bool write_svg(QIODevice& device, QSize size);

    // The rows read for the range shown, when zoomed in past the rollups.
    RawRowCache& raw_rows() { return raw_rows_; }
    // The pixel columns of the plots.
    int columns() const;
    // Lines drawn per lane (lane 0 first), for the series of `column`.
    const QCPGraph* graph(int lane, int column) const;

signals:
    // The shown time range changed (by the user, by following, by a reset).
    void view_changed(double from, double to);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Plot {
        QCPAxisRect* rect = nullptr;
        QCPLegend* legend = nullptr;
    };

    void build_plot(Plot& plot, SeriesGroup group, QCPMarginGroup* margins);
    enum class Pin { None, Whole, Newest, Latest };
    void on_time_range_changed(const QCPRange& range);
    void set_time_range(QCPRange range);
    QCPRange limited(QCPRange range) const;
    void apply_pin();
    void ensure_lanes(int count);
    // Hands each series the rows of the shown range, reduced to `columns` pixel columns.
    void draw_range(int columns = 0);
    void fit_values();
    QCPRange whole_range() const;
    QCPRange newest_range() const;
    void zoom(double factor);
    void pan(double share);

    const History* history_ = nullptr;
    RawRowCache raw_rows_;
    FollowedPoints points_;
    std::array<Plot, 2> plots_;
    std::vector<std::array<QCPGraph*, SERIES_COUNT>> lanes_;  // one line per series and lane
    std::array<bool, SERIES_COUNT> series_visible_{true, true, true, true, true, true};
    Pin pin_ = Pin::Newest;
    double pinned_span_ = 0;  // for Pin::Latest
    bool setting_range_ = false;
    PlotOutline drawn_outline_;  // of the last paint asked for
};
