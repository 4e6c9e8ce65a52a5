#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "common/closure_queue.h"
#include "common/worker_pool.h"
#include "viewer/colocation_figures.h"

class HistoryModel;
class QCustomPlot;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The co-location window: the sensor's and the reference's hourly means on one time axis, the
// 24-hour pairs (and fainter the hourly ones) with the 1:1 line and the fitted line, the metrics
// against EPA's targets (or, against a second sensor, their precision), and "Save correction…".
// A reference file is read on a worker thread; a folder of a second sensor's logs as the window
// reads its own, by a HistoryModel.
class ColocationPane : public QWidget {
    Q_OBJECT
public:
    explicit ColocationPane(QWidget* parent = nullptr);
    ~ColocationPane() override;

    // Reads `path` (a reference file, or this program's logs of a second sensor) in the
    // background and shows the comparison when done.
    void compare(const QString& path, const ReferenceOptions& options,
                 std::vector<HourlyMeans> sensor_hours, SeriesSet series, qint64 offset_secs);
    // Shows figures already made.
    void show_figures(ColocationFigures figures);
    bool busy() const { return busy_; }
    const std::optional<ColocationFigures>& figures() const { return figures_; }

signals:
    // The comparison is shown, or failed with `error`.
    void finished(const QString& error);

private:
    void compare_with_logs(const QString& path, std::vector<HourlyMeans> sensor_hours,
                           SeriesSet series, qint64 offset_secs);
    // Pairs on the worker, then shows.
    void pair_in_background(std::function<std::variant<ReferenceSide, QString>()> reference,
                            std::vector<HourlyMeans> sensor_hours, SeriesSet series,
                            qint64 offset_secs);
    void fail(const QString& error);
    void redraw();
    void draw_series(Pollutant pollutant);
    void draw_scatter(Pollutant pollutant);
    void fill_table(Pollutant pollutant);
    void save_correction_as();
    QString colocation_note_text(const Colocation& colocation, const QString& sensor_note);

    QLabel* heading_;
    QComboBox* pollutant_;
    QPushButton* save_;
    QCustomPlot* series_;
    QCustomPlot* scatter_;
    QTableWidget* table_;
    QLabel* note_;
    std::optional<ColocationFigures> figures_;
    bool busy_ = false;
    HistoryModel* reference_logs_ = nullptr;  // while a second sensor's logs are read
    ClosureQueue done_;
    // Last, so it is joined first while what its task uses still exists.
    WorkerPool reader_{1};
};

// Where a correction is saved unless the user says otherwise:
// ~/.config/quellaris/correction.json (or under $XDG_CONFIG_HOME).
QString default_correction_path();
