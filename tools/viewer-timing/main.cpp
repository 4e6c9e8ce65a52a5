// Opens a history (a folder or one log) in the viewer's real window and prints what it costs:
// the time from process start to the newest recording drawn and to the whole history shown, the
// longest UI-thread stall meanwhile, memory at rest, redraw cost at every zoom, and, with
// --follow SECS, the CPU used while a row a second is appended to the newest recording, with the
// readings shown or, with --show hourly|daily|nowcast, the air-quality chart. Figures only, never
// a verdict: tools/viewer-timing/history-bench.sh runs it.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>

#include "logfile/log_file_append.h"
#include "logfile/log_row.h"
#include "viewer/air_quality_pane.h"
#include "viewer/history_model.h"
#include "viewer/log_chart.h"
#include "viewer/viewer_window.h"

namespace {

// Notes the longest gap between the ticks of a fast timer: the UI thread was busy that long.
class StallProbe : public QObject {
public:
    explicit StallProbe(QObject* parent) : QObject(parent) {
        clock_.start();
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        last_ = clock_.elapsed();
        timer_.start(2);
    }
    void stop() { timer_.stop(); }
    qint64 longest_ms() const { return longest_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Calls `on_paint` once, after the first paint of the chart that follows `arm()`.
class NextPaint : public QObject {
public:
    NextPaint(QWidget* chart, std::function<void()> on_paint)
        : chart_(chart), on_paint_(std::move(on_paint)) {
        chart->installEventFilter(this);
    }
    // A paint is asked for too: the chart paints only what changes its picture, so with nothing
    // new to show it would never paint. Asked for after the replots already queued, so the paint
    // shows them.
    void arm() {
        armed_ = true;
        QTimer::singleShot(0, chart_, [chart = chart_] { chart->update(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Paint) {
            armed_ = false;
            QTimer::singleShot(0, this, on_paint_);  // after this paint has ended
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* chart_;
    std::function<void()> on_paint_;
    bool armed_ = false;
};

// A line from /proc/self/status, such as VmRSS, in MB.
double status_mb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

// Pages faulted in from disk (this machine may page out code and files that lay idle).
long major_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_majflt;
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void measure_redraws(LogChart* chart) {
    chart->reset_view();
    const QCPRange whole = chart->time_range();
    const std::array<std::pair<const char*, double>, 7> spans{{{"whole", whole.size()},
                                                               {"month", 31 * 86400.0},
                                                               {"week", 7 * 86400.0},
                                                               {"day", 86400.0},
                                                               {"hour", 3600.0},
                                                               {"minute", 60.0},
                                                               {"10 s", 10.0}}};
    for (const auto& [name, span] : spans) {
        QElapsedTimer clock;
        qint64 longest = 0;
        qint64 total = 0;
        const int steps = 10;
        // Each step pans, so nothing drawn before is at hand.
        for (int step = 0; step < steps; ++step) {
            const double start = whole.upper - span * (1 + 0.3 * step);
            clock.start();
            chart->show_range(std::max(start, whole.lower), std::max(start, whole.lower) + span);
            chart->replot(QCustomPlot::rpImmediateRefresh);
            const qint64 spent = clock.nsecsElapsed() / 1000;
            longest = std::max(longest, spent);
            total += spent;
        }
        std::printf("redraw, %s across: mean %.1f ms, longest %.1f ms\n", name,
                    total / 1000.0 / steps, longest / 1000.0);
    }
    // Following with the whole history in view: every new row redraws all of it.
    chart->reset_view();
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer since_start;
    since_start.start();
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    int follow_secs = 0;
    ShowMode shown = ShowMode::Raw;
    const std::map<QString, ShowMode> modes{{QStringLiteral("hourly"), ShowMode::Hourly},
                                            {QStringLiteral("daily"), ShowMode::Daily},
                                            {QStringLiteral("nowcast"), ShowMode::NowCast}};
    bool usable = true;
    while (arguments.size() > 2 && usable) {
        if (arguments[0] == QLatin1String("--follow")) {
            follow_secs = arguments[1].toInt(&usable);
        } else if (arguments[0] == QLatin1String("--show") && modes.count(arguments[1]) > 0) {
            shown = modes.at(arguments[1]);
        } else {
            usable = false;
        }
        arguments = arguments.mid(2);
    }
    if (!usable || arguments.size() != 1) {
        std::fprintf(stderr,
                     "usage: quellaris-viewer-timing [--follow SECS] [--show "
                     "hourly|daily|nowcast] FOLDER|LOG\n");
        return 2;
    }
    ViewerWindow window;
    auto* probe = new StallProbe(&app);
    double follow_cpu_start = 0;
    double appending_cpu = 0;
    long follow_faults_start = 0;
    int appended = 0;
    QTimer appender;
    // Each chart's paints while following, by its class name.
    std::map<QString, int> replots;

    const auto finish_follow = [&] {
        const int secs = appended - 1;
        const double cpu = cpu_seconds() - follow_cpu_start - appending_cpu;
        std::printf(
            "following %d s at 1 row/s: CPU %.2f %% of a core (appending the rows, "
            "not counted: %.2f %%), RSS %.0f MB, %ld pages faulted in from disk\n",
            secs, cpu * 100.0 / secs, appending_cpu * 100.0 / secs, status_mb("VmRSS:"),
            major_faults() - follow_faults_start);
        for (const auto& [name, count] : replots) {
            std::printf("  %s painted %d times\n", qPrintable(name), count);
        }
        QApplication::quit();
    };
    NextPaint whole_shown(window.chart(), [&] {
        probe->stop();
        std::printf("whole history shown: %lld ms after start\n",
                    static_cast<long long>(since_start.elapsed()));
        std::printf("rows: %lld in %zu recordings (%lld rows skipped, %lld files not logs)\n",
                    static_cast<long long>(window.model()->history().rows()),
                    window.model()->history().recordings().size(),
                    static_cast<long long>(window.model()->history().skipped_rows()),
                    static_cast<long long>(window.model()->skipped_files().size()));
        std::printf("longest UI-thread stall while loading: %lld ms\n",
                    static_cast<long long>(probe->longest_ms()));
        measure_redraws(window.chart());
        std::printf("RSS at rest: %.0f MB, peak %.0f MB\n", status_mb("VmRSS:"),
                    status_mb("VmHWM:"));
        if (follow_secs <= 0) {
            QApplication::quit();
            return;
        }
        if (shown != ShowMode::Raw) {
            QComboBox* choice = window.air_quality()->show_choice();
            choice->setCurrentIndex(choice->findData(static_cast<int>(shown)));
        }
        const QString path = window.model()->followed_path();
        const qint64 last = window.model()->history().find(path)->rollups.last_msecs;
        QObject::connect(&appender, &QTimer::timeout, &app, [&, path, last] {
            // Counted from the first row on: what the redraws above left queued is not following.
            if (appended == 0) {
                follow_cpu_start = cpu_seconds();
                follow_faults_start = major_faults();
                for (QCustomPlot* plot : window.findChildren<QCustomPlot*>()) {
                    QObject::connect(plot, &QCustomPlot::afterReplot, &app, [&replots, plot] {
                        ++replots[QString::fromLatin1(plot->metaObject()->className())];
                    });
                }
            }
            ++appended;
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(last + appended * 1000);
            const QString v = QString::number(10 + appended % 7);
            // The monitor's part, played by this process: not the viewer's cost.
            const double before = cpu_seconds();
            append_log_row(path, log_row_line(100000000 + appended, at, {v, v, v, v, v, v}));
            appending_cpu += cpu_seconds() - before;
            if (appended == follow_secs + 1) finish_follow();
        });
        appender.start(1000);
    });
    NextPaint newest_drawn(window.chart(), [&] {
        std::printf("newest recording drawn: %lld ms after start\n",
                    static_cast<long long>(since_start.elapsed()));
    });
    QObject::connect(window.model(), &HistoryModel::newest_ready, &app,
                     [&] { newest_drawn.arm(); });
    QObject::connect(window.model(), &HistoryModel::loading_finished, &app, [&] {
        window.chart()->reset_view();
        whole_shown.arm();
    });
    QObject::connect(window.model(), &HistoryModel::failed, &app, [](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QApplication::exit(2);
    });
    window.show();
    QTimer::singleShot(0, probe, [probe] { probe->start(); });
    window.open_log(arguments[0]);
    return QApplication::exec();
}
