#include "monitor_child.h"

#include <time.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>

#include "support/program_run.h"

#ifndef QUELLARIS_STORM_MONITOR_EXE
#error "QUELLARIS_STORM_MONITOR_EXE must name quellaris-storm-monitor"
#endif

namespace {

// The clock quellaris-wm-close stamps its close request with.
qint64 monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

MonitorChild::~MonitorChild() { kill(); }

bool MonitorChild::start(const QProcessEnvironment& environment, bool watch) {
    environment_ = environment;
    const QString failed =
        process_.start(program_.isEmpty() ? QStringLiteral(QUELLARIS_STORM_MONITOR_EXE) : program_,
                       {}, environment.toStringList(), SpawnedProcess::Capture::Both);
    if (!failed.isEmpty()) {
        error_ = QStringLiteral("cannot start the monitor: ") + failed;
        return false;
    }
    State ignored;
    if (!state(&ignored, 60000)) {
        error_ = QStringLiteral("the monitor did not answer: ") + error_;
        return false;
    }
    return !watch || command(QStringLiteral("watch"));
}

QString MonitorChild::wait_answer(int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        stdout_ += process_.take_output();
        // Lines of the program's own output are skipped; answers start with '@'.
        qsizetype end = 0;
        while ((end = stdout_.indexOf('\n')) >= 0) {
            const QByteArray line = stdout_.left(end);
            stdout_.remove(0, end + 1);
            if (line.startsWith('@')) return QString::fromUtf8(line.mid(1));
        }
        const bool running = process_.running();
        if (deadline.hasExpired() || !running) {
            error_ = running ? QStringLiteral("no answer in %1 ms").arg(timeout_ms)
                             : QStringLiteral("the monitor ended: ") + diagnostics();
            return {};
        }
        process_.read_available(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
    }
}

bool MonitorChild::command(const QString& line, int timeout_ms) {
    process_.write((line + QLatin1Char('\n')).toUtf8());
    const QString answer = wait_answer(timeout_ms);
    if (answer == QLatin1String("ok")) return true;
    if (!answer.isEmpty()) error_ = answer;
    return false;
}

bool MonitorChild::state(State* out, int timeout_ms) {
    process_.write("state\n");
    const QString answer = wait_answer(timeout_ms);
    static const QRegularExpression pattern(QStringLiteral(
        "^state link=(\\S+) connected=([01]) recording=([01]) interval=(\\d+) file=(.*) "
        "status=(.*)$"));
    const QRegularExpressionMatch match = pattern.match(answer);
    if (!match.hasMatch()) {
        if (!answer.isEmpty()) error_ = QStringLiteral("odd answer: ") + answer;
        return false;
    }
    out->link = match.captured(1);
    out->connected = match.captured(2) == QLatin1String("1");
    out->recording = match.captured(3) == QLatin1String("1");
    out->interval = match.captured(4).toInt();
    out->file = match.captured(5);
    out->status = match.captured(6);
    return true;
}

qint64 MonitorChild::close_and_time(const QString& wm_close, int limit_ms) {
    const ProgramRun helper = run_program(
        wm_close,
        {QStringLiteral("--timeout"), QStringLiteral("30"), QString::number(process_.pid())},
        environment_);
    if (helper.exit_code != 0) {
        error_ =
            QStringLiteral("window manager stand-in failed: ") + QString::fromLocal8Bit(helper.err);
        return -1;
    }
    static const QRegularExpression stamp(QStringLiteral("closed-at=(\\d+)"));
    const QRegularExpressionMatch match = stamp.match(QString::fromLocal8Bit(helper.out));
    if (!match.hasMatch()) {
        error_ = QStringLiteral("no close stamp");
        return -1;
    }
    const qint64 closed_at = match.captured(1).toLongLong();
    // The exit is seen through the child's end-of-process notice; the close request was sent
    // while the wait began, so the difference is close to exit.
    const qint64 already = monotonic_ms() - closed_at;
    if (!process_.wait_for_exit(static_cast<int>(std::max<qint64>(limit_ms - already, 1000)))) {
        error_ = QStringLiteral("still running %1 ms after the close").arg(limit_ms);
        return -1;
    }
    const qint64 took = monotonic_ms() - closed_at;
    if (!process_.exited_normally() || process_.exit_code() != 0) {
        error_ = QStringLiteral("ended with status %1 (%2): %3")
                     .arg(process_.exit_code())
                     .arg(process_.exited_normally() ? "exit" : "crash")
                     .arg(QString::fromLocal8Bit(process_.errors().right(2000)));
        return -1;
    }
    return took;
}

void MonitorChild::kill() { process_.kill(); }

QStringList MonitorChild::violations() {
    process_.read_available(0);
    QStringList found;
    for (const QByteArray& line : process_.errors().split('\n')) {
        if (line.startsWith("violation: ")) found << QString::fromUtf8(line);
    }
    return found;
}

int MonitorChild::descriptors() const {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid()))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                                .size());
}

int MonitorChild::threads() const {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/task").arg(pid()))
                                .entryList(QDir::NoDotAndDotDot | QDir::Dirs)
                                .size());
}

QString MonitorChild::diagnostics() {
    process_.read_available(0);
    return QString::fromLocal8Bit(process_.errors().right(3000));
}
