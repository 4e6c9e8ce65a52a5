#include "viewer/viewer_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "viewer/air_quality_export_command.h"
#include "viewer/air_quality_pane.h"
#include "viewer/calendar_profile_pane.h"
#include "viewer/calendar_view.h"
#include "viewer/chart_accessibility.h"
#include "viewer/colocation_pane.h"
#include "viewer/episode_list.h"
#include "viewer/history_model.h"
#include "viewer/log_chart.h"
#include "viewer/profile_view.h"
#include "viewer/report_page.h"
#include "viewer/summary_table.h"
#include "viewer/view_export.h"

namespace {
const QString APP_TITLE = QStringLiteral("Quellaris Viewer");
constexpr int REDRAW_MS = 150;
constexpr int SUMMARY_MS = 60;
}  // namespace

QString desktop_folder() { return QDir::home().filePath(QStringLiteral("Desktop")); }

ViewerWindow::ViewerWindow(QWidget* parent)
    : QMainWindow(parent),
      model_(new HistoryModel(this)),
      chart_(new LogChart),
      summary_(new SummaryTable),
      air_quality_(new AirQualityPane(this)),
      patterns_(new CalendarProfilePane(&model_->history(), air_quality_, this)),
      message_(new QLabel),
      status_(new QLabel),
      progress_(new QProgressBar) {
    setWindowTitle(APP_TITLE);
    setAcceptDrops(true);
    resize(1280, 760);

    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("QLabel { color: #FF3B30; padding: 6px; }"));
    message_->hide();
    auto* chart_area = new QWidget;
    auto* chart_layout = new QVBoxLayout(chart_area);
    chart_layout->setContentsMargins(0, 0, 0, 0);
    chart_layout->addWidget(message_);
    // The readings, or the figures the standards are read with, as the Show choice says.
    // Screen readers land on the charts with Tab: each is a graphic that says what it shows.
    install_chart_accessibility();
    chart_->setAccessibleName(tr("Readings chart"));
    air_quality_->chart()->setAccessibleName(tr("Air-quality chart"));
    auto* charts = new QStackedWidget;
    charts->addWidget(chart_);
    charts->addWidget(air_quality_->chart());
    charts->addWidget(patterns_->calendar());
    charts->addWidget(patterns_->profiles());
    chart_layout->addWidget(charts, 1);
    connect(air_quality_, &AirQualityPane::mode_changed, charts, [charts](ShowMode mode) {
        charts->setCurrentIndex(mode == ShowMode::Raw        ? 0
                                : mode == ShowMode::Calendar ? 2
                                : mode == ShowMode::Profiles ? 3
                                                             : 1);
    });

    auto* side = new QWidget;
    auto* side_layout = new QVBoxLayout(side);
    side_layout->addWidget(summary_);
    side_layout->addWidget(air_quality_->summary());
    side_layout->addWidget(patterns_->episodes(), 1);

    auto* splitter = new QSplitter;
    splitter->addWidget(chart_area);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({900, 380});
    setCentralWidget(splitter);

    progress_->setRange(0, 100);
    progress_->setMaximumWidth(220);
    progress_->hide();
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progress_);

    chart_->set_history(&model_->history());
    air_quality_->set_history(&model_->history());
    build_actions();

    redraw_timer_.setSingleShot(true);
    redraw_timer_.setInterval(REDRAW_MS);
    connect(&redraw_timer_, &QTimer::timeout, this, &ViewerWindow::bring_up_to_date);
    summary_timer_.setSingleShot(true);
    summary_timer_.setInterval(SUMMARY_MS);
    connect(&summary_timer_, &QTimer::timeout, this, &ViewerWindow::update_summary);

    connect(model_, &HistoryModel::loading_started, this, &ViewerWindow::on_loading_started);
    connect(model_, &HistoryModel::progress, progress_, &QProgressBar::setValue);
    connect(model_, &HistoryModel::history_reset, this, &ViewerWindow::on_history_reset);
    connect(model_, &HistoryModel::history_changed, this, [this] {
        air_quality_->history_waiting();
        if (!redraw_timer_.isActive()) redraw_timer_.start();
    });
    // The newest recording is drawn the moment it is read: the first thing to see. The
    // figures follow in the next tick.
    connect(model_, &HistoryModel::newest_ready, this, [this] {
        chart_->history_changed();
        update_status();
        air_quality_->history_waiting();
        redraw_timer_.start();
    });
    connect(model_, &HistoryModel::loading_finished, this, [this] {
        progress_->hide();
        chart_->history_changed();
        update_status();
        air_quality_->history_waiting();
        redraw_timer_.start();
    });
    connect(model_, &HistoryModel::failed, this, &ViewerWindow::on_failed);
    connect(chart_, &LogChart::view_changed, this, [this] {
        if (!summary_timer_.isActive()) summary_timer_.start();
    });
    connect(summary_, &SummaryTable::series_toggled, chart_, &LogChart::set_series_visible);
    connect(summary_, &SummaryTable::series_toggled, this, [this] {
        if (!summary_timer_.isActive()) summary_timer_.start();
    });

    connect(model_, &HistoryModel::history_reset, air_quality_, &AirQualityPane::history_reset);
    connect(chart_, &LogChart::view_changed, air_quality_, &AirQualityPane::view_changed);
    connect(air_quality_, &AirQualityPane::range_chosen, chart_, &LogChart::show_range);
    connect(model_, &HistoryModel::history_reset, patterns_,
            [this] { patterns_->history_changed(model_->offset_secs()); });
    connect(chart_, &LogChart::view_changed, patterns_, &CalendarProfilePane::view_changed);
    connect(patterns_->calendar(), &CalendarView::day_chosen, this, &ViewerWindow::show_readings);
    connect(patterns_->episodes(), &EpisodeList::episode_chosen, this,
            &ViewerWindow::show_readings);
}

void ViewerWindow::show_readings(double from_secs, double to_secs) {
    air_quality_->show_choice()->setCurrentIndex(
        air_quality_->show_choice()->findData(static_cast<int>(ShowMode::Raw)));
    chart_->show_range(from_secs, to_secs);
}

void ViewerWindow::build_actions() {
    auto* open = new QAction(QIcon::fromTheme(QStringLiteral("document-open")), tr("&Open…"), this);
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &ViewerWindow::choose_log);
    auto* open_folder =
        new QAction(QIcon::fromTheme(QStringLiteral("folder-open")), tr("Open &folder…"), this);
    open_folder->setShortcut(QKeySequence(tr("Ctrl+Shift+O")));
    connect(open_folder, &QAction::triggered, this, &ViewerWindow::choose_folder);
    auto* save =
        new QAction(QIcon::fromTheme(QStringLiteral("document-save-as")), tr("&Export…"), this);
    save->setShortcut(QKeySequence(tr("Ctrl+E")));
    connect(save, &QAction::triggered, this, &ViewerWindow::choose_export);
    auto* save_report = new QAction(tr("Save &report…"), this);
    connect(save_report, &QAction::triggered, this, &ViewerWindow::choose_report);
    auto* compare = new QAction(tr("&Compare with reference…"), this);
    connect(compare, &QAction::triggered, this, &ViewerWindow::choose_reference);
    auto* load_correction = new QAction(tr("&Load correction…"), this);
    connect(load_correction, &QAction::triggered, this, &ViewerWindow::choose_correction);
    auto* quit = new QAction(tr("&Quit"), this);
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto* reset =
        new QAction(QIcon::fromTheme(QStringLiteral("zoom-fit-best")), tr("&Reset view"), this);
    reset->setShortcut(QKeySequence(tr("Ctrl+0")));
    connect(reset, &QAction::triggered, chart_, &LogChart::reset_view);
    auto* latest =
        new QAction(QIcon::fromTheme(QStringLiteral("go-last")), tr("&Latest data"), this);
    latest->setShortcut(QKeySequence(tr("Ctrl+L")));
    connect(latest, &QAction::triggered, chart_, &LogChart::show_latest);

    QMenu* file_menu = menuBar()->addMenu(tr("&File"));
    file_menu->addAction(open);
    file_menu->addAction(open_folder);
    file_menu->addAction(save);
    file_menu->addAction(save_report);
    file_menu->addAction(compare);
    file_menu->addAction(load_correction);
    file_menu->addSeparator();
    file_menu->addAction(quit);
    QMenu* view_menu = menuBar()->addMenu(tr("&View"));
    view_menu->addAction(reset);
    view_menu->addAction(latest);

    QToolBar* tools = addToolBar(tr("Tools"));
    tools->setObjectName(QStringLiteral("tools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QAction* action : {open, open_folder, save, reset, latest}) {
        tools->addAction(action);
    }
    tools->addSeparator();
    // Labels with mnemonics: Alt+S and Alt+R reach the choices, and screen readers name them.
    const auto add_labelled = [tools](const QString& text, QWidget* choice) {
        auto* label = new QLabel(text);
        label->setBuddy(choice);
        label->setContentsMargins(6, 0, 4, 0);
        tools->addWidget(label);
        tools->addWidget(choice);
    };
    add_labelled(tr("&Show"), air_quality_->show_choice());
    add_labelled(tr("Se&ries"), air_quality_->series_choice());
}

void ViewerWindow::open_log(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    setWindowTitle(QStringLiteral("%1 — %2").arg(QFileInfo(absolute).fileName(), APP_TITLE));
    setWindowFilePath(absolute);
    message_->hide();
    report_title_.clear();  // it named the place of the history before
    chart_->show_newest_recording();
    model_->open(absolute);
}

void ViewerWindow::show_message(const QString& text) {
    message_->setText(text);
    message_->show();
}

void ViewerWindow::choose_log() {
    const QString start =
        model_->path().isEmpty() ? desktop_folder() : QFileInfo(model_->path()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open a measurement log"), start, tr("Measurement logs (*.txt);;All files (*)"));
    if (!path.isEmpty()) open_log(path);
}

void ViewerWindow::choose_folder() {
    const QString start = model_->path().isEmpty() ? desktop_folder() : model_->path();
    const QString path =
        QFileDialog::getExistingDirectory(this, tr("Open a folder of recordings"), start);
    if (!path.isEmpty()) open_log(path);
}

void ViewerWindow::choose_export() {
    const QFileInfo opened(model_->path());
    const QString base =
        model_->path().isEmpty() ? desktop_folder() + QStringLiteral("/pm_log.png")
        : model_->is_folder()
            ? opened.absoluteFilePath() + QStringLiteral("/pm_history.png")
            : opened.absolutePath() + u'/' + opened.completeBaseName() + QStringLiteral(".png");
    const QString hourly = tr("Hourly air quality, CSV (*.csv)");
    const QString daily = tr("Daily air quality, CSV (*.csv)");
    const QString report = tr("Air-quality report, JSON (*.json)");
    QString chosen;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export the view"), base,
        tr("PNG image (*.png);;SVG drawing (*.svg);;CSV table (*.csv)") + QStringLiteral(";;") +
            QStringList{hourly, daily, report}.join(QStringLiteral(";;")),
        &chosen);
    if (path.isEmpty()) return;
    if (chosen == hourly || chosen == daily || chosen == report) {
        // Made from the hourly rollups of the range shown: quick enough for the UI thread.
        const QCPRange range = chart_->time_range();
        const AirQualityExport kind = chosen == hourly  ? AirQualityExport::Hourly
                                      : chosen == daily ? AirQualityExport::Daily
                                                        : AirQualityExport::Report;
        AirQualityExportRequest request{path,
                                        kind,
                                        air_quality_->series(),
                                        qRound64(range.lower * 1000),
                                        qRound64(range.upper * 1000),
                                        DEFAULT_EPISODE_THRESHOLD,
                                        correction_of_view(),
                                        QString()};
        const std::optional<QString> error =
            write_air_quality_export(request, model_->history(), model_->offset_secs());
        statusBar()->showMessage(
            error ? *error : tr("Saved %1").arg(QDir::toNativeSeparators(path)), 8000);
        return;
    }
    if (export_format_for(path) == ExportFormat::Csv) {
        write_csv_in_background(path);
        return;
    }
    const std::optional<QString> error =
        export_view(*chart_, model_->history(), path, chart_->size());
    statusBar()->showMessage(error ? *error : tr("Saved %1").arg(QDir::toNativeSeparators(path)),
                             8000);
}

void ViewerWindow::choose_report() {
    const QFileInfo opened(model_->path());
    const QString base = model_->path().isEmpty() ? desktop_folder() + QStringLiteral("/report.pdf")
                         : model_->is_folder()
                             ? opened.absoluteFilePath() + QStringLiteral("/air_quality_report.pdf")
                             : opened.absolutePath() + u'/' + opened.completeBaseName() +
                                   QStringLiteral("_report.pdf");
    QFileDialog dialog(this, tr("Save a one-page report"), base, tr("PDF document (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Qt's own dialog has room for a field of ours below its file name: the place the report
    // names, which a path rarely says well.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* place = new QLineEdit(report_title_.isEmpty() ? default_report_title(model_->history())
                                                        : report_title_);
    place->setObjectName(QStringLiteral("report_title"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(tr("Place named:")), row, 0);
        grid->addWidget(place, row, 1, 1, grid->columnCount() - 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    report_title_ = place->text().simplified();
    // The report of the range shown, from the hourly and minute rollups.
    const QCPRange range = chart_->time_range();
    AirQualityExportRequest request{path,
                                    AirQualityExport::Pdf,
                                    air_quality_->series(),
                                    qRound64(range.lower * 1000),
                                    qRound64(range.upper * 1000),
                                    patterns_->episodes()->threshold(),
                                    correction_of_view(),
                                    report_title_};
    const std::optional<QString> error =
        write_air_quality_export(request, model_->history(), model_->offset_secs());
    statusBar()->showMessage(error ? *error : tr("Saved %1").arg(QDir::toNativeSeparators(path)),
                             8000);
}

void ViewerWindow::write_csv_in_background(const QString& path) {
    if (csv_writing_) {
        statusBar()->showMessage(tr("The previous CSV export is still being written."), 8000);
        return;
    }
    // The writer reads the files alone: where the rows lie is worked out here, and rows that
    // arrive meanwhile change nothing under it.
    const QCPRange range = chart_->time_range();
    const auto from = static_cast<qint64>(std::floor(range.lower * 1000.0));
    const auto to = static_cast<qint64>(std::ceil(range.upper * 1000.0));
    auto sources = csv_sources(model_->history(), from, to);
    csv_writing_ = true;
    statusBar()->showMessage(tr("Writing %1…").arg(QDir::toNativeSeparators(path)));
    csv_writer_.submit([this, sources = std::move(sources), path, from, to] {
        const std::optional<QString> error = export_csv(path, sources, from, to, &csv_cancel_);
        csv_done_.submit([this, error, path] {
            csv_writing_ = false;
            statusBar()->showMessage(
                error ? *error : tr("Saved %1").arg(QDir::toNativeSeparators(path)), 8000);
        });
    });
}

ViewerWindow::~ViewerWindow() {
    // The writer stops within one chunk and leaves the old file; closing never waits for a
    // whole export. The pool joins it when it goes.
    csv_cancel_.store(true);
}

void ViewerWindow::on_loading_started() {
    progress_->setValue(0);
    progress_->show();
    status_->setText(tr("Reading %1…").arg(QFileInfo(model_->path()).fileName()));
}

void ViewerWindow::on_history_reset() {
    redraw_timer_.stop();
    if (!model_->loading()) progress_->hide();
    chart_->history_changed();  // its view_changed brings the summary up to date
    update_status();
}

void ViewerWindow::on_failed(const QString& message) {
    progress_->hide();
    show_message(message);
    update_status();
}

void ViewerWindow::update_status() {
    const History& history = model_->history();
    const qint64 rows = history.rows();
    QStringList parts;
    // Counts past 2^31 rows would take decades at one row a second.
    parts << tr("%Ln row(s)", nullptr, static_cast<int>(rows));
    if (model_->is_folder()) {
        parts << tr("%Ln recording(s)", nullptr, static_cast<int>(history.recordings().size()));
    }
    if (const qint64 skipped = history.skipped_rows(); skipped > 0) {
        parts << tr("%Ln row(s) skipped", nullptr, static_cast<int>(skipped));
    }
    if (const auto files = static_cast<int>(model_->skipped_files().size()); files > 0) {
        parts << tr("%Ln file(s) not a log", nullptr, files);
    }
    const QStringList overlapping = history.overlapping_names();
    if (!overlapping.isEmpty()) {
        parts << tr("overlapping recordings, drawn apart (dash-dotted): %1")
                     .arg(overlapping.join(QStringLiteral(", ")));
    }
    if (model_->loading()) parts.prepend(tr("Reading…"));
    status_->setText(parts.join(QStringLiteral(" · ")));
    status_->setToolTip(model_->skipped_files().join(u'\n'));
}

void ViewerWindow::bring_up_to_date() {
    // One tick brings every view of the history up to date, each from what changed: rows come
    // in bursts, and a timer per view would wake the process once for each.
    redraw_timer_.stop();
    chart_->history_changed();
    update_status();
    summary_timer_.stop();
    update_summary();
    // While a history is read, its figures are made once, when all of it is in: the calendar and
    // the episodes read every minute of it.
    if (model_->loading()) return;
    air_quality_->history_changed(model_->offset_secs());
    patterns_->history_changed(model_->offset_secs());
}

void ViewerWindow::update_summary() {
    const QCPRange range = chart_->time_range();
    const std::array<SeriesSummary, SERIES_COUNT> summaries = summary_figures_.summarize(
        model_->history(), range.lower, range.upper, chart_->columns(), chart_->raw_rows());
    summary_->show_summaries(summaries);
    // The chart's description tells a screen reader the same figures, of the series shown.
    const auto from = qRound64(range.lower * 1000);
    const auto to = qRound64(range.upper * 1000);
    std::vector<DescribedSeries> shown;
    for (const SeriesInfo& series : series_table()) {
        if (!chart_->series_visible(series.column)) continue;
        shown.push_back({series.name, summaries[series.column],
                         latest_minute_mean(model_->history(), series.column, from, to)});
    }
    describe_chart(chart_, chart_description(from, to, shown));
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    open_log(urls.first().toLocalFile());
}

void ViewerWindow::choose_reference() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Compare with reference"), QString(),
        tr("Reference data (*.csv *.csv.gz *.txt *.gz);;All files (*)"));
    if (!path.isEmpty()) compare_with_reference(path, {});
}

void ViewerWindow::compare_with_reference(const QString& path, const ReferenceOptions& options) {
    if (model_->loading()) {
        connect(
            model_, &HistoryModel::loading_finished, this,
            [this, path, options] { compare_with_reference(path, options); },
            Qt::SingleShotConnection);
        return;
    }
    if (colocation_ == nullptr) colocation_ = new ColocationPane(this);
    // The sensor's own hours, uncorrected: the comparison is what a correction is learned from.
    AirQualityFigures figures;
    figures.update(model_->history());
    colocation_->compare(path, options,
                         std::vector<HourlyMeans>(figures.hours().begin(), figures.hours().end()),
                         air_quality_->series(), model_->offset_secs());
    colocation_->show();
    colocation_->raise();
}

std::optional<CorrectionProfile> ViewerWindow::correction_of_view() const {
    return air_quality_->corrected() ? air_quality_->figures().correction() : std::nullopt;
}

void ViewerWindow::choose_correction() {
    const QFileInfo suggested(default_correction_path());
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Load a correction"), suggested.absolutePath(), tr("Correction profiles (*.json)"));
    if (!path.isEmpty()) load_correction_profile(path);
}

void ViewerWindow::load_correction_profile(const QString& path) {
    auto loaded = load_correction(path);
    if (auto* error = std::get_if<QString>(&loaded)) {
        statusBar()->showMessage(*error, 8000);
        return;
    }
    air_quality_->set_correction(std::get<CorrectionProfile>(loaded));
    statusBar()->showMessage(std::get<CorrectionProfile>(loaded).shown_label(), 8000);
}
