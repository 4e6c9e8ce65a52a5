#include "viewer/colocation_pane.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "airquality/period_sums.h"
#include "airquality/shown_text.h"
#include "logfile/log_messages.h"
#include "viewer/air_quality_figures.h"
#include "viewer/history_model.h"
#include "viewer/local_time_ticker.h"

namespace {

const QColor SENSOR_COLOUR(0x1f, 0x6f, 0xb4);
const QColor REFERENCE_COLOUR(0x33, 0x33, 0x33);
const QColor MET_COLOUR(0xd8, 0xf0, 0xd8);
const QColor NOT_MET_COLOUR(0xf6, 0xd5, 0xd5);

QString local_day(qint64 msecs) { return shown_date(QDateTime::fromMSecsSinceEpoch(msecs).date()); }

// Step lines by hour, broken where an hour is missing.
void add_steps(QCPGraph* graph, std::span<const TimedValue> values) {
    QVector<double> x, y;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double start = static_cast<double>(values[i].start_msecs) / 1000.0;
        if (i > 0 && values[i].start_msecs != values[i - 1].start_msecs + MSECS_PER_HOUR) {
            x << start - 1;
            y << std::nan("");
        }
        x << start << start + 3600;
        y << values[i].value << values[i].value;
    }
    graph->setData(x, y, true);
}

QString number(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

}  // namespace

QString default_correction_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quellaris/correction.json");
}

ColocationPane::ColocationPane(QWidget* parent)
    : QWidget(parent, Qt::Window),
      heading_(new QLabel(this)),
      pollutant_(new QComboBox(this)),
      save_(new QPushButton(tr("Save correction…"), this)),
      series_(new QCustomPlot(this)),
      scatter_(new QCustomPlot(this)),
      table_(new QTableWidget(this)),
      note_(new QLabel(this)) {
    setWindowTitle(tr("Compare with reference"));
    resize(1100, 760);
    heading_->setWordWrap(true);
    note_->setWordWrap(true);
    pollutant_->addItem(QStringLiteral("PM2.5"));
    pollutant_->addItem(QStringLiteral("PM10"));
    save_->setEnabled(false);
    connect(pollutant_, &QComboBox::currentIndexChanged, this, &ColocationPane::redraw);
    connect(save_, &QPushButton::clicked, this, &ColocationPane::save_correction_as);

    set_local_time_ticker(series_->xAxis);
    series_->yAxis->setLabel(QStringLiteral("µg/m³"));
    series_->legend->setVisible(true);
    series_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    series_->axisRect()->setRangeZoom(Qt::Horizontal);
    series_->axisRect()->setRangeDrag(Qt::Horizontal);
    scatter_->xAxis->setLabel(tr("Reference (µg/m³)"));
    scatter_->yAxis->setLabel(tr("Sensor (µg/m³)"));
    scatter_->legend->setVisible(true);
    scatter_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(tr("Pollutant:"), this));
    controls->addWidget(pollutant_);
    controls->addStretch();
    controls->addWidget(save_);
    auto* lower = new QHBoxLayout;
    lower->addWidget(scatter_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(table_, 1);
    right->addWidget(note_);
    lower->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(controls);
    layout->addWidget(series_, 1);
    layout->addLayout(lower, 1);
}

ColocationPane::~ColocationPane() = default;

void ColocationPane::compare(const QString& path, const ReferenceOptions& options,
                             std::vector<HourlyMeans> sensor_hours, SeriesSet series,
                             qint64 offset_secs) {
    busy_ = true;
    heading_->setText(tr("Reading %1…").arg(QDir::toNativeSeparators(path)));
    if (reference_logs_ != nullptr) {
        reference_logs_->deleteLater();
        reference_logs_ = nullptr;
    }
    if (is_sensor_logs(path)) {
        compare_with_logs(path, std::move(sensor_hours), series, offset_secs);
        return;
    }
    pair_in_background(
        [path, options, offset_secs] { return read_reference_side(path, options, offset_secs); },
        std::move(sensor_hours), series, offset_secs);
}

void ColocationPane::compare_with_logs(const QString& path, std::vector<HourlyMeans> sensor_hours,
                                       SeriesSet series, qint64 offset_secs) {
    auto* model = new HistoryModel(this);
    reference_logs_ = model;
    // A file that cannot be read is reported, then loading finishes: the first word counts.
    connect(model, &HistoryModel::failed, this, [this, model](const QString& message) {
        if (model != reference_logs_) return;
        reference_logs_ = nullptr;
        model->deleteLater();
        fail(message);
    });
    connect(model, &HistoryModel::loading_finished, this,
            [this, model, path, hours = std::move(sensor_hours), series, offset_secs]() mutable {
                if (model != reference_logs_) return;
                reference_logs_ = nullptr;
                model->deleteLater();
                if (!model->history().span()) {
                    fail(model->is_folder()
                             ? tr("%1: no recordings (pm_log_*.txt) with rows in this folder")
                                   .arg(QDir::toNativeSeparators(path))
                             : log_empty_message(path));
                    return;
                }
                // The second sensor's hours as every figure of it is made, in its own series.
                AirQualityFigures figures;
                figures.update(model->history());
                std::vector<HourlyMeans> reference(figures.hours().begin(), figures.hours().end());
                const QString name = QFileInfo(path).fileName();
                pair_in_background(
                    [name, reference = std::move(reference), series, offset_secs] {
                        return std::variant<ReferenceSide, QString>(
                            sensor_side(name, reference, series, offset_secs));
                    },
                    std::move(hours), series, offset_secs);
            });
    model->open(path);
}

void ColocationPane::pair_in_background(
    std::function<std::variant<ReferenceSide, QString>()> reference,
    std::vector<HourlyMeans> sensor_hours, SeriesSet series, qint64 offset_secs) {
    reader_.submit([this, reference = std::move(reference), hours = std::move(sensor_hours), series,
                    offset_secs]() mutable {
        // Everything read is moved into the result, so no text is shared between this thread
        // and the window's once it is handed over.
        std::variant<ColocationFigures, QString> result;
        {
            std::variant<ReferenceSide, QString> side = reference();
            if (auto* error = std::get_if<QString>(&side)) {
                result = std::move(*error);
            } else {
                result = colocation_figures(std::move(std::get<ReferenceSide>(side)), hours, series,
                                            offset_secs, uncorrected_note_shown());
            }
        }
        done_.submit([this, result = std::move(result)]() mutable {
            if (auto* error = std::get_if<QString>(&result)) {
                fail(*error);
                return;
            }
            busy_ = false;
            show_figures(std::move(std::get<ColocationFigures>(result)));
            emit finished(QString());
        });
    });
}

void ColocationPane::fail(const QString& error) {
    busy_ = false;
    heading_->setText(error);
    emit finished(error);
}

void ColocationPane::show_figures(ColocationFigures figures) {
    figures_ = std::move(figures);
    const ColocationFigures& shown = *figures_;
    const Colocation& colocation = shown.colocation;
    QString period = tr("no hour in common");
    if (colocation.from_msecs && colocation.to_msecs) {
        period = tr("%1 to %2")
                     .arg(local_day(*colocation.from_msecs), local_day(*colocation.to_msecs - 1));
    }
    heading_->setText(tr("<b>%1</b> against the sensor's %2 hourly means, %3")
                          .arg(shown.reference.name.toHtmlEscaped(),
                               series_set_name(shown.series).toUpper(), period));
    note_->setText(colocation_note_text(colocation, shown.sensor_note));
    save_->setEnabled(shown.learned.has_value());
    redraw();
}

QString ColocationPane::colocation_note_text(const Colocation& colocation,
                                             const QString& sensor_note) {
    const QLocale locale;
    const QString run = locale.toString(colocation.pm25_longest_run_days);
    QString text =
        colocation.enough_days()
            ? tr("%1 valid 24-hour pairs; the longest run of days in a row: %2.")
                  .arg(locale.toString(colocation.pm25_days), run)
            : tr("Only %Ln valid 24-hour pair(s): EPA asks for at least %1 days of co-location, "
                 "so these figures are indicative; the longest run of days in a row: %2.",
                 nullptr, static_cast<int>(colocation.pm25_days))
                  .arg(locale.toString(EPA_MIN_DAYS), run);
    text += u' ';
    text += colocation.two_sensors
                ? tr("Between two sensors only precision applies (SD ≤ 5 µg/m³ or CV ≤ 30 %): "
                     "neither is the truth, so no accuracy targets and no correction.")
                : tr("EPA's targets (2021) are for PM2.5 at 24 hours.");
    text += u' ' + tr("Sensor: %1.").arg(sensor_note);
    for (const QString& note : figures_->reference.shown_notes) text += u' ' + note + u'.';
    return text;
}

void ColocationPane::redraw() {
    if (!figures_) return;
    const Pollutant pollutant =
        pollutant_->currentIndex() == 1 ? Pollutant::Pm10 : Pollutant::Pm2_5;
    draw_series(pollutant);
    draw_scatter(pollutant);
    fill_table(pollutant);
}

void ColocationPane::draw_series(Pollutant pollutant) {
    const int index = pollutant_index(pollutant);
    series_->clearGraphs();
    QCPGraph* reference = series_->addGraph();
    reference->setName(tr("Reference: %1").arg(figures_->reference.name));
    reference->setPen(QPen(REFERENCE_COLOUR, 1.5));
    add_steps(reference, figures_->reference_means.hours[index]);
    QCPGraph* sensor = series_->addGraph();
    sensor->setName(tr("Sensor (%1)").arg(series_set_name(figures_->series).toUpper()));
    sensor->setPen(QPen(SENSOR_COLOUR, 1.5));
    add_steps(sensor, figures_->sensor.hours[index]);
    series_->rescaleAxes();
    series_->yAxis->setRangeLower(0);
    if (const auto& colocation = figures_->colocation; colocation.from_msecs) {
        series_->xAxis->setRange(static_cast<double>(*colocation.from_msecs) / 1000.0,
                                 static_cast<double>(*colocation.to_msecs) / 1000.0);
    }
    series_->yAxis->setLabel(tr("%1, µg/m³ (hourly means)").arg(pollutant_name(pollutant)));
    series_->replot();
}

void ColocationPane::draw_scatter(Pollutant pollutant) {
    scatter_->clearGraphs();
    scatter_->clearItems();
    double top = 1;
    for (const Averaging averaging : {Averaging::Hour, Averaging::Day}) {
        const ColocationResult* result = figures_->colocation.find(pollutant, averaging);
        if (result == nullptr) continue;
        QVector<double> x, y;
        for (const Pair& pair : result->pairs) {
            x << pair.reference;
            y << pair.sensor;
            top = std::max({top, pair.reference, pair.sensor});
        }
        QCPGraph* graph = scatter_->addGraph();
        graph->setLineStyle(QCPGraph::lsNone);
        const bool daily = averaging == Averaging::Day;
        QColor colour = SENSOR_COLOUR;
        if (!daily) colour.setAlpha(60);
        graph->setScatterStyle(QCPScatterStyle(
            daily ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssCircle, colour, daily ? 7 : 4));
        graph->setName(daily ? tr("24-hour pairs") : tr("1-hour pairs"));
        graph->setData(x, y, true);
    }
    top *= 1.05;
    auto* identity = new QCPItemStraightLine(scatter_);
    identity->point1->setCoords(0, 0);
    identity->point2->setCoords(1, 1);
    identity->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    const ColocationResult* daily = figures_->colocation.find(pollutant, Averaging::Day);
    if (daily != nullptr && daily->fit) {
        auto* fit = new QCPItemStraightLine(scatter_);
        fit->point1->setCoords(0, daily->fit->intercept);
        fit->point2->setCoords(1, daily->fit->intercept + daily->fit->slope);
        fit->setPen(QPen(SENSOR_COLOUR, 1.5));
        auto* label = new QCPItemText(scatter_);
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
        label->position->setType(QCPItemPosition::ptAxisRectRatio);
        label->position->setCoords(0.97, 0.97);
        label->setText(
            tr("24 h: y = %1 x %2 %3, R² %4, 1:1 dashed")
                .arg(number(daily->fit->slope, 2),
                     daily->fit->intercept < 0 ? QStringLiteral("−") : QStringLiteral("+"),
                     number(std::abs(daily->fit->intercept), 1), number(daily->fit->r2, 2)));
    }
    scatter_->xAxis->setRange(0, top);
    scatter_->yAxis->setRange(0, top);
    scatter_->replot();
}

void ColocationPane::fill_table(Pollutant pollutant) {
    const ColocationResult* hourly = figures_->colocation.find(pollutant, Averaging::Hour);
    const ColocationResult* daily = figures_->colocation.find(pollutant, Averaging::Day);
    struct Row {
        QString name;
        QString target;
        std::function<QString(const FitMetrics&)> value;
        std::function<std::optional<bool>(const TargetsMet&)> met;
    };
    const std::vector<Row> rows{
        {tr("Pairs"), tr("≥ 30 days"),
         [](const FitMetrics& fit) {
             return QLocale().toString(static_cast<qlonglong>(fit.pairs));
         },
         [](const TargetsMet&) { return std::optional<bool>(); }},
        {tr("Slope"), tr("1.0 ± 0.35"),
         [](const FitMetrics& fit) { return number(fit.slope, SLOPE_DECIMALS); },
         [](const TargetsMet& met) { return std::optional<bool>(met.slope); }},
        {tr("Intercept (µg/m³)"), tr("−5 to 5"),
         [](const FitMetrics& fit) { return number(fit.intercept, ERROR_DECIMALS); },
         [](const TargetsMet& met) { return std::optional<bool>(met.intercept); }},
        {QStringLiteral("R²"), tr("≥ 0.70"),
         [](const FitMetrics& fit) { return number(fit.r2, SLOPE_DECIMALS); },
         [](const TargetsMet& met) { return std::optional<bool>(met.r2); }},
        {tr("RMSE (µg/m³)"), tr("≤ 7, or NRMSE ≤ 30 %"),
         [](const FitMetrics& fit) { return number(fit.rmse, ERROR_DECIMALS); },
         [](const TargetsMet& met) { return std::optional<bool>(met.error); }},
        {tr("NRMSE (%)"), QString(),
         [](const FitMetrics& fit) { return number(fit.nrmse_percent, ERROR_DECIMALS); },
         [](const TargetsMet& met) { return std::optional<bool>(met.error); }},
        {tr("Mean bias (µg/m³)"), QString(),
         [](const FitMetrics& fit) { return number(fit.mean_bias, ERROR_DECIMALS); },
         [](const TargetsMet&) { return std::optional<bool>(); }},
    };
    table_->clear();
    table_->setRowCount(static_cast<int>(rows.size()));
    table_->setColumnCount(3);
    table_->setHorizontalHeaderLabels({tr("1 hour"), tr("24 hours"), tr("EPA target (24 h)")});
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(row.name));
        for (const auto& [column, result] : {std::pair{0, hourly}, std::pair{1, daily}}) {
            auto* item = new QTableWidgetItem(
                result == nullptr || !result->fit
                    ? (result != nullptr && r == 0
                           ? QLocale().toString(static_cast<qlonglong>(result->pairs.size()))
                           : QStringLiteral("–"))
                    : row.value(*result->fit));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == 1 && result != nullptr && result->targets) {
                const std::optional<bool> met = row.met(*result->targets);
                if (met) {
                    item->setBackground(*met ? MET_COLOUR : NOT_MET_COLOUR);
                    item->setText((*met ? tr("%1  met") : tr("%1  not met")).arg(item->text()));
                }
            }
            if (column == 1 && r == 0 && result != nullptr) {
                const bool enough = static_cast<qint64>(result->pairs.size()) >= EPA_MIN_DAYS;
                item->setBackground(enough ? MET_COLOUR : NOT_MET_COLOUR);
            }
            table_->setItem(r, column, item);
        }
        const bool judged = pollutant == Pollutant::Pm2_5 && !figures_->colocation.two_sensors;
        table_->setItem(r, 2, new QTableWidgetItem(judged ? row.target : QStringLiteral("–")));
    }
    if (daily != nullptr && daily->precision) {
        const int r = table_->rowCount();
        table_->setRowCount(r + 1);
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(tr("Precision SD / CV")));
        table_->setItem(r, 1,
                        new QTableWidgetItem(QStringLiteral("%1 / %2 %")
                                                 .arg(number(daily->precision->sd, 1),
                                                      number(daily->precision->cv_percent, 1))));
        table_->setItem(r, 2, new QTableWidgetItem(tr("SD ≤ 5 or CV ≤ 30 %")));
    }
}

void ColocationPane::save_correction_as() {
    if (!figures_ || !figures_->learned) return;
    if (const auto shortfall = correction_shortfall(*figures_->learned)) {
        const auto answer = QMessageBox::warning(
            this, tr("Save correction"),
            tr("This fit is too short or too weak to correct with: %1.\n\nA correction from it "
               "may make every figure worse. Save it anyway?")
                .arg(*shortfall),
            QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Save) return;
    }
    const QString suggested = default_correction_path();
    QDir().mkpath(QFileInfo(suggested).absolutePath());
    const QString path = QFileDialog::getSaveFileName(this, tr("Save correction"), suggested,
                                                      tr("Correction profiles (*.json)"));
    if (path.isEmpty()) return;
    const std::optional<QString> error = save_correction(*figures_->learned, path);
    note_->setText(
        error ? *error
              : tr("Saved %1: %2.")
                    .arg(QDir::toNativeSeparators(path), figures_->learned->shown_label()));
}
