#pragma once

#include <QObject>
#include <QTimer>

#include "viewer/air_quality_chart.h"
#include "viewer/air_quality_figures.h"
#include "viewer/air_quality_summary_view.h"

class QComboBox;
class QWidget;

// The window's air-quality parts: the Show and series choices, the chart of hourly means, daily
// means or NowCasts, and the summary of the range shown. Kept up to date from the history's
// rollups, at most a few times a second; nothing here reads rows.
class AirQualityPane : public QObject {
    Q_OBJECT
public:
    explicit AirQualityPane(QObject* parent = nullptr);

    QComboBox* show_choice() const { return show_choice_; }
    QComboBox* series_choice() const { return series_choice_; }
    AirQualityChart* chart() const { return chart_; }
    AirQualitySummaryView* summary() const { return summary_; }
    ShowMode mode() const;
    SeriesSet series() const;
    // A correction profile adds the choice "Corrected" beside ATM and STD (and chooses it); none
    // takes it away.
    void set_correction(const std::optional<CorrectionProfile>& profile);
    bool corrected() const;
    const AirQualityFigures& figures() const { return figures_; }

    // The history to read; owned by the caller and alive as long as this pane uses it.
    void set_history(const History* history) { history_ = history; }
    // The history grew or changed: the figures are brought up to date now; `offset_secs` is the
    // standard offset its hours are kept in.
    void history_changed(qint64 offset_secs);
    // The history changed, and history_changed() follows within a moment; a choice made
    // meanwhile brings the figures up to date first.
    void history_waiting() { waiting_ = true; }
    void history_reset();
    // The range shown changed, in seconds since the epoch.
    void view_changed(double from_secs, double to_secs);

signals:
    void mode_changed(ShowMode mode);
    // The user dragged or zoomed the air-quality chart to this range.
    void range_chosen(double from_secs, double to_secs);

private:
    void refresh();
    void redraw();
    void update_summary();
    void apply_series_choice();
    static constexpr int CORRECTED_CHOICE = 2;

    QComboBox* show_choice_;
    QComboBox* series_choice_;
    AirQualityChart* chart_;
    AirQualitySummaryView* summary_;
    const History* history_ = nullptr;
    AirQualityFigures figures_;
    std::optional<CorrectionProfile> correction_;  // offered while set
    qint64 offset_secs_ = 0;
    double from_secs_ = 0;
    double to_secs_ = 0;
    bool setting_range_ = false;
    bool waiting_ = false;
    // What the chart was last drawn from: within the same generation, only the hours from the
    // last one it held on are drawn again.
    quint64 drawn_generation_ = 0;
    std::optional<qint64> drawn_last_hour_;
    QTimer summary_timer_;
};
