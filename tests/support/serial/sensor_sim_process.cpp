#include "support/serial/sensor_sim_process.h"

#include <QDeadlineTimer>

#ifndef QUELLARIS_SENSOR_SIM_PATH
#error "QUELLARIS_SENSOR_SIM_PATH must name the quellaris-sensor-sim executable"
#endif

namespace {

qint64 parse_received(const QString& answer) {
    if (!answer.startsWith("received ")) return -1;
    bool ok = false;
    const qint64 count = answer.mid(9).toLongLong(&ok);
    return ok ? count : -1;
}

bool is_answer(const QString& line) {
    return line == "ok" || line.startsWith("error ") || line.startsWith("received ") ||
           line.startsWith("device ");
}

}  // namespace

SensorSimProcess::~SensorSimProcess() {
    if (process_.state() != QProcess::NotRunning) stop();
}

bool SensorSimProcess::start() {
    process_.setProgram(QStringLiteral(QUELLARIS_SENSOR_SIM_PATH));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000)) {
        last_error_ = "could not start " + process_.program() + ": " + process_.errorString();
        return false;
    }
    const QString first = read_answer(10000);
    if (!first.startsWith("device ")) {
        last_error_ = "simulator did not report its device: '" + first + "'";
        return false;
    }
    device_path_ = first.mid(7);
    return true;
}

// Answers are whole lines; anything else the simulator prints (help text) is skipped.
QString SensorSimProcess::read_answer(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        const qsizetype end = pending_.indexOf('\n');
        if (end >= 0) {
            const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            if (is_answer(line)) return line;
            continue;
        }
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            pending_ += process_.readAllStandardOutput();
            if (pending_.indexOf('\n') >= 0) continue;
            return {};
        }
        process_.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 100)));
        pending_ += process_.readAllStandardOutput();
    }
}

QString SensorSimProcess::ask(const QString& command, int timeout_ms) {
    if (process_.state() != QProcess::Running) return {};
    process_.write(command.toUtf8() + '\n');
    process_.waitForBytesWritten(timeout_ms);
    const QString answer = read_answer(timeout_ms);
    if (answer != "ok" && !answer.startsWith("received ")) {
        last_error_ = "'" + command.left(60) + "' answered '" + answer + "'";
    }
    return answer;
}

bool SensorSimProcess::send_line(const QString& text, const QString& ending) {
    return run("send 1 0 " + ending + ' ' + text);
}

qint64 SensorSimProcess::bytes_received() { return parse_received(ask("count")); }

qint64 SensorSimProcess::stop() {
    if (process_.state() == QProcess::NotRunning) return -1;
    process_.write("quit\n");
    process_.closeWriteChannel();
    const qint64 count = parse_received(read_answer(10000));
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    return count;
}
