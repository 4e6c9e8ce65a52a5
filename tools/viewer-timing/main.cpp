// Opens a log in the viewer's real window and prints how long the first frame with its data took,
// the longest time the UI thread was held up meanwhile, and what zooming and panning cost.
// Figures only, never a verdict: tools/viewer-timing/week-log-first-frame.sh runs it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "viewer/log_chart.h"
#include "viewer/log_view_model.h"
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
    qint64 longest_ms() const { return longest_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Starts the stall probe once the chart was first painted (the window is up), and calls
// `on_frame` after the first paint once the log is read.
class FirstFrame : public QObject {
public:
    FirstFrame(ViewerWindow* window, StallProbe* probe, std::function<void()> on_frame)
        : window_(window), probe_(probe), on_frame_(std::move(on_frame)) {
        window->chart()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !window_up_) {
            window_up_ = true;
            QTimer::singleShot(0, probe_, [probe = probe_] { probe->start(); });
        }
        const LogViewModel* model = window_->model();
        if (event->type() == QEvent::Paint && !done_ && !model->loading() &&
            !model->columns().empty()) {
            done_ = true;
            QTimer::singleShot(0, this, on_frame_);  // after this paint has ended
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ViewerWindow* window_;
    StallProbe* probe_;
    std::function<void()> on_frame_;
    bool window_up_ = false;
    bool done_ = false;
};

void measure_zoom_and_pan(LogChart* chart) {
    QElapsedTimer clock;
    qint64 longest = 0;
    qint64 total = 0;
    const int steps = 40;
    chart->reset_view();
    for (int step = 0; step < steps; ++step) {
        const QCPRange range = chart->time_range();
        const double share = step < steps / 2 ? 0.1 : -0.05;  // zoom in, then pan back
        clock.start();
        if (step < steps / 2) {
            chart->show_range(range.lower + range.size() * share, range.upper);
        } else {
            chart->show_range(range.lower + range.size() * share,
                              range.upper + range.size() * share);
        }
        chart->replot(QCustomPlot::rpImmediateRefresh);
        const qint64 spent = clock.nsecsElapsed() / 1000;
        longest = std::max(longest, spent);
        total += spent;
    }
    std::printf("zoom and pan: %d redraws, mean %.1f ms, longest %.1f ms\n", steps,
                total / 1000.0 / steps, longest / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer since_start;
    since_start.start();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quellaris-viewer-timing LOG\n");
        return 2;
    }
    ViewerWindow window;
    auto* probe = new StallProbe(&app);
    FirstFrame first_frame(&window, probe, [&] {
        const qint64 frame_ms = since_start.elapsed();
        std::printf("rows: %lld (%lld skipped)\n",
                    static_cast<long long>(window.model()->columns().size()),
                    static_cast<long long>(window.model()->skipped_rows()));
        std::printf("first frame with the whole log: %lld ms after start\n",
                    static_cast<long long>(frame_ms));
        std::printf("longest UI-thread stall from the window's first paint until then: %lld ms\n",
                    static_cast<long long>(probe->longest_ms()));
        measure_zoom_and_pan(window.chart());
        QApplication::quit();
    });
    QObject::connect(window.model(), &LogViewModel::failed, &app, [](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QApplication::exit(2);
    });
    window.show();
    window.open_log(QString::fromLocal8Bit(argv[1]));
    return QApplication::exec();
}
