#pragma once

#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

#include "common/closure_queue.h"
#include "common/worker_pool.h"
#include "viewer/history_points.h"

class AirQualityPane;
class CalendarProfilePane;
class ColocationPane;
struct ReferenceOptions;
struct CorrectionProfile;
class LogChart;
class HistoryModel;
class QAction;
class QLabel;
class QProgressBar;
class SummaryTable;

// The viewer's window: the charts of a history (a folder of recordings, or one log) with their
// summary beside them, a status line, and the ways to open one (menu, dropping a file or folder).
class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // A folder opens as a history of all its recordings, a file as that recording alone.
    void open_log(const QString& path);
    // A message in the window where the charts would be, e.g. that there is no log to show.
    void show_message(const QString& text);
    // Opens the co-location pane on the reference at `path`, once the history is read.
    void compare_with_reference(const QString& path, const ReferenceOptions& options);
    ColocationPane* colocation() const { return colocation_; }
    // Offers "Corrected" beside ATM and STD, with the profile at `path` (chosen at once).
    void load_correction_profile(const QString& path);
    // The place File ▸ Save report… offers to name; empty: the folder's name.
    void set_report_title(const QString& title) { report_title_ = title; }

    HistoryModel* model() const { return model_; }
    // Whether a CSV export is still being written.
    bool exporting() const { return csv_writing_; }
    LogChart* chart() const { return chart_; }
    AirQualityPane* air_quality() const { return air_quality_; }
    CalendarProfilePane* patterns() const { return patterns_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_actions();
    void choose_log();
    void choose_folder();
    void choose_export();
    void choose_report();
    void choose_reference();
    void choose_correction();
    // The correction the air-quality figures are shown with, if "Corrected" is chosen.
    std::optional<CorrectionProfile> correction_of_view() const;
    // Shows [from, to] in the chart of the readings.
    void show_readings(double from_secs, double to_secs);
    void write_csv_in_background(const QString& path);
    void on_history_reset();
    void on_loading_started();
    void on_failed(const QString& message);
    void update_status();
    void bring_up_to_date();
    void update_summary();

    HistoryModel* model_;
    LogChart* chart_;
    SummaryTable* summary_;
    FollowedSummary summary_figures_;
    AirQualityPane* air_quality_;
    CalendarProfilePane* patterns_;
    ColocationPane* colocation_ = nullptr;  // made when first asked for
    QLabel* message_;
    QLabel* status_;
    QProgressBar* progress_;
    QString report_title_;
    bool csv_writing_ = false;
    std::atomic<bool> csv_cancel_{false};
    // Rows arrive in bursts while a file catches up; the charts and the summary are drawn again
    // at most this often.
    QTimer redraw_timer_;  // the one tick that brings every view up to date (bring_up_to_date)
    QTimer summary_timer_;
    // The CSV writer's result comes back to the window's thread through this queue.
    ClosureQueue csv_done_;
    // Last, so it is destroyed first: the writer is joined while what it uses still exists.
    WorkerPool csv_writer_{1};
};

// Where File ▸ Open starts and the history opened without an argument: the Desktop folder the
// monitor records into.
QString desktop_folder();
