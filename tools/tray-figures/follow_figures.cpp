// quellaris-tray-follow-figures [SECONDS]: the real quellaris-tray, started as at login (following
// ~/Desktop), while its recording grows by a row a second as the monitor writes it, in a desktop
// session of its own (Xvfb, a private session bus, dunst and trayer: the tests' harness). The
// recording starts with three hours of rows, so the icon shows a NowCast from the first row on, and
// every row keeps its number, colour and mark. Prints:
//   - the CPU time of the whole process (all its threads, from /proc) over SECONDS (default 300)
//     of rows, and that as a share of one core;
//   - how often the program set its icon at start, over those rows, and after one row that puts
//     the sensor-problem mark on it (PM1.0 above PM2.5; rated with the next minute).
// The icon is counted by libquellaris-tray-icon-count.so (LD_PRELOAD), which notes each
// QSystemTrayIcon::setIcon; the program itself runs unchanged.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "logfile/log_row.h"
#include "support/desktop/desktop_session.h"
#include "support/spawned_process.h"

#ifndef QUELLARIS_TRAY_EXECUTABLE
#error "QUELLARIS_TRAY_EXECUTABLE must name quellaris-tray"
#endif
#ifndef QUELLARIS_ICON_COUNT_LIBRARY
#error "QUELLARIS_ICON_COUNT_LIBRARY must name the icon-counting library"
#endif

namespace {

constexpr int WAIT_MS = 60000;
constexpr int HISTORY_ROWS = 3 * 3600;
constexpr int WARM_UP_ROWS = 10;
const QByteArray ICON_SET = "quellaris-tray-icon-count: icon set";

int fail(const char* what) {
    std::fprintf(stderr, "quellaris-tray-follow-figures: %s\n", what);
    return 1;
}

// Nanoseconds the process's threads have run, from each one's schedstat.
qint64 cpu_nsecs(pid_t pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    qint64 total = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// PM2.5 20 µg/m³ throughout (Moderate), PM1.0 alternating so the sensor is not stuck; or PM1.0
// above PM2.5.
QByteArray row(int index, const QDateTime& at, bool size_order_wrong) {
    const QString pm1 = size_order_wrong ? QStringLiteral("40") : QString::number(11 + index % 2);
    return log_row_line(index, at,
                        {pm1, QStringLiteral("20"), QStringLiteral("30"), pm1, QStringLiteral("20"),
                         QStringLiteral("30")});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    if (argc > 2 || seconds < 10) {
        std::fputs("quellaris-tray-follow-figures: SECONDS must be a whole number from 10\n",
                   stderr);
        return 2;
    }

    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("Desktop"))) {
        return fail("no home folder");
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = now.addSecs(-HISTORY_ROWS);
    QFile recording(log_file_path(home.path(), start));
    if (!recording.open(QIODevice::WriteOnly)) return fail("cannot write the recording");
    QByteArray text = log_header_line();
    int index = 1;
    for (; index <= HISTORY_ROWS; ++index) text += row(index, start.addSecs(index - 1), false);
    recording.write(text);
    recording.close();

    DesktopSession session;
    for (const QString& error :
         {session.start(), session.start_notification_server(), session.start_tray()}) {
        if (!error.isEmpty()) return fail(qPrintable(error));
    }
    SpawnedProcess tray;
    const QString error =
        tray.start(QStringLiteral(QUELLARIS_TRAY_EXECUTABLE), {},
                   session.environment() +
                       QStringList{QStringLiteral("HOME=") + home.path(),
                                   QStringLiteral("XDG_CONFIG_HOME=") +
                                       home.filePath(QStringLiteral("config")),
                                   QStringLiteral("LD_PRELOAD=" QUELLARIS_ICON_COUNT_LIBRARY)},
                   SpawnedProcess::Capture::Both);
    if (!error.isEmpty()) return fail(qPrintable(error));
    if (!tray.wait_for_output("following ", WAIT_MS)) return fail("the tray follows nothing");

    // A row a second on the second, appended as the monitor appends it.
    QElapsedTimer clock;
    clock.start();
    qint64 next_msecs = 0;
    const auto append = [&](bool size_order_wrong) {
        const qint64 wait = next_msecs - clock.elapsed();
        if (wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
        next_msecs += 1000;
        QFile file(recording.fileName());
        if (file.open(QIODevice::Append)) {
            file.write(row(index, QDateTime::currentDateTime(), size_order_wrong));
        }
        ++index;
        tray.read_available(0);
    };
    for (int i = 0; i < WARM_UP_ROWS; ++i) append(false);
    const qint64 sets_at_start = tray.errors().count(ICON_SET);

    const qint64 cpu_before = cpu_nsecs(tray.pid());
    const qint64 wall_before = clock.nsecsElapsed();
    for (int i = 0; i < seconds; ++i) append(false);
    const double cpu_s = double(cpu_nsecs(tray.pid()) - cpu_before) / 1e9;
    const double wall_s = double(clock.nsecsElapsed() - wall_before) / 1e9;
    const qint64 sets_while_following = tray.errors().count(ICON_SET) - sets_at_start;

    // One row that marks the icon; it is rated when the next minute begins.
    append(true);
    QDeadlineTimer deadline(3 * 60'000);
    while (tray.errors().count(ICON_SET) == sets_at_start + sets_while_following &&
           !deadline.hasExpired()) {
        append(false);
    }
    const qint64 sets_after_mark =
        tray.errors().count(ICON_SET) - sets_at_start - sets_while_following;
    if (!tray.running()) return fail("the tray ended");
    tray.stop();

    std::printf(
        "followed %d rows at 1 row/s (%.1f s): CPU %.3f s over all threads, %.3f %% of a "
        "core\n",
        seconds, wall_s, cpu_s, cpu_s / wall_s * 100.0);
    std::printf(
        "icon set %lld time(s) at start, %lld time(s) over those %d rows (same number, "
        "colour and mark), %lld time(s) once a row put the sensor-problem mark on it\n",
        static_cast<long long>(sets_at_start), static_cast<long long>(sets_while_following),
        seconds, static_cast<long long>(sets_after_mark));
    return 0;
}
