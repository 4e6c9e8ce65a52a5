#pragma once

#include <qcustomplot.h>

#include <array>
#include <vector>

#include "viewer/log_columns.h"
#include "viewer/viewer_series.h"

// Two stacked plots over one time axis: the STD series above, the ATM series below, with the WHO
// guideline lines and the EPA PM2.5 bands behind them. The plot only ever holds what its pixel
// columns can show; every change of the range draws the rows of that range again.
//
// The view is pinned to the newest data until the user zooms or pans; "latest" pins it again
// at the width shown, "reset view" pins it to the whole log.
class LogChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit LogChart(QWidget* parent = nullptr);

    // The rows to draw; owned by the caller and alive as long as this chart uses them.
    void set_columns(const LogColumns* columns);
    // The rows changed (added or all replaced): follows them when pinned and draws again.
    void columns_changed();

    void set_series_visible(int column, bool visible);
    bool series_visible(int column) const;
    void set_bands_visible(bool visible);
    bool bands_visible() const;

    void reset_view();
    void show_latest();
    // Shows [from, to] as if the user had chosen it: the view is no longer pinned.
    void show_range(double from, double to);
    bool pinned() const { return pinned_; }

    // The time range shown, in seconds since the epoch.
    QCPRange time_range() const;
    // The axis that draws `group`'s values, for mapping values to pixels.
    QCPAxis* value_axis(SeriesGroup group) const;
    QCPAxisRect* plot_rect(SeriesGroup group) const;

    // Draws the chart at `size` pixels into a PNG or SVG file; false when the file cannot be
    // written.
    bool save_png_file(const QString& path, QSize size);
    bool save_svg_file(const QString& path, QSize size);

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
        std::vector<QCPItemRect*> bands;
    };

    void build_plot(Plot& plot, SeriesGroup group, QCPMarginGroup* margins);
    void add_guidelines(Plot& plot);
    void add_bands(Plot& plot);
    void on_time_range_changed(const QCPRange& range);
    void set_time_range(const QCPRange& range);
    void apply_pin();
    // Hands each series the rows of the shown range, reduced to `columns` pixel columns.
    void draw_range(int columns = 0);
    void fit_values();
    QCPRange whole_range() const;
    void zoom(double factor);
    void pan(double share);

    const LogColumns* columns_ = nullptr;
    std::array<Plot, 2> plots_;
    std::array<QCPGraph*, SERIES_COUNT> graphs_{};
    bool bands_visible_ = true;
    bool pinned_ = true;
    double pinned_span_ = 0;  // 0: the whole log
    bool setting_range_ = false;
};
