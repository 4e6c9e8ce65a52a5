#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "colocation/colocation_metrics.h"
#include "colocation/correction_profile.h"
#include "colocation/reference_file.h"
#include "common/closure_queue.h"
#include "common/worker_pool.h"

class QCustomPlot;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// Everything the co-location pane shows.
struct ColocationFigures {
    ReferenceData reference;
    SideMeans sensor;
    SideMeans reference_means;
    Colocation colocation;
    SeriesSet series = SeriesSet::Atm;
    std::optional<CorrectionProfile> learned;  // the correction of the 24-hour fits
    QString sensor_note;  // what the sensor's values are: uncorrected, or corrected against …
};

// Reads the reference at `path` and pairs it with the sensor's hourly means (those of every
// other figure). Slow: run it off the window's thread.
std::variant<ColocationFigures, QString> compare_with_reference(
    const QString& path, const ReferenceOptions& options, std::vector<HourlyMeans> sensor_hours,
    SeriesSet series, qint64 offset_secs);

// The co-location window: the sensor's and the reference's hourly means on one time axis, the
// 24-hour pairs (and fainter the hourly ones) with the 1:1 line and the fitted line, the metrics
// against EPA's targets, and "Save correction…". The reference is read on a worker thread.
class ColocationPane : public QWidget {
    Q_OBJECT
public:
    explicit ColocationPane(QWidget* parent = nullptr);
    ~ColocationPane() override;

    // Reads `path` in the background and shows the comparison when done.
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
    ClosureQueue done_;
    // Last, so it is joined first while what its task uses still exists.
    WorkerPool reader_{1};
};

// Where a correction is saved unless the user says otherwise:
// ~/.config/quellaris/correction.json (or under $XDG_CONFIG_HOME).
QString default_correction_path();
