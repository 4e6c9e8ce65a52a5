#pragma once

#include <qcustomplot.h>

#include <array>
#include <span>
#include <vector>

#include "airquality/air_quality_note.h"
#include "airquality/daily_means.h"
#include "airquality/hourly_means.h"
#include "viewer/air_quality_view.h"
#include "viewer/plot_outline.h"

// The figures the standards are read with, drawn per period as steps over the same time axis as
// the readings: hourly means of the six series (STD above, ATM below), or daily means or
// NowCasts of PM2.5 (above) and PM10 (below). Periods that are not valid are drawn faint and
// dashed. The EPA bands lie behind PM2.5 and PM10 daily means and NowCasts, each with its own
// breakpoints; the WHO 24-hour guideline lines only behind daily means.
class AirQualityChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit AirQualityChart(QWidget* parent = nullptr);

    // Draws `mode` (not Raw) from the hours and days of the history (sorted by start).
    void show_figures(ShowMode mode, std::span<const HourlyMeans> hours,
                      std::span<const DailyMeans> days, SeriesSet set);
    void set_time_range(double from_secs, double to_secs);
    // What the values are, at the end of the title: uncorrected, or corrected against ….
    void set_note(const QString& note) { note_ = note; }
    ShowMode mode() const { return mode_; }

    // What is drawn in plot 0 (upper) or 1: periods, valid or not; the WHO line; EPA bands.
    int periods_drawn(int plot, bool valid) const;
    bool who_line_shown(int plot) const;
    int bands_shown(int plot) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Plot {
        QCPAxisRect* rect = nullptr;
        std::vector<QCPGraph*> valid;
        std::vector<QCPGraph*> faint;
        std::vector<QCPItemRect*> bands;
        QCPItemStraightLine* who_line = nullptr;
        std::vector<std::vector<PeriodPoint>> given;  // the periods of each series, as given
    };

    void clear_plots();
    void add_periods(Plot& plot, const std::vector<PeriodPoint>& points, const QColor& colour,
                     const QString& name);
    void add_bands(Plot& plot, Pollutant pollutant);
    void add_who_line(Plot& plot, Pollutant pollutant);
    void fit_values(Plot& plot, double at_least);
    void paint_when_shown();

    std::array<Plot, 2> plots_;
    QCPTextElement* title_;
    ShowMode mode_ = ShowMode::Hourly;
    PlotOutline painted_outline_;  // of the last paint asked for; empty: none since hidden
    QString note_ = uncorrected_note();
};
