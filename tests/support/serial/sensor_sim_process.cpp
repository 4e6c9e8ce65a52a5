#include "support/serial/sensor_sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>

#ifndef QUELLARIS_SENSOR_SIM_PATH
#error "QUELLARIS_SENSOR_SIM_PATH must name the quellaris-sensor-sim executable"
#endif

extern char** environ;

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

bool write_all(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

SensorSimProcess::~SensorSimProcess() {
    if (pid_ > 0) stop();
    close_pipes();
}

void SensorSimProcess::close_pipes() {
    if (to_sim_ >= 0) ::close(to_sim_);
    if (from_sim_ >= 0) ::close(from_sim_);
    to_sim_ = from_sim_ = -1;
}

bool SensorSimProcess::start() {
    // A test never wants to die of SIGPIPE when the simulator has gone.
    ::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        last_error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        last_error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const char* path = QUELLARIS_SENSOR_SIM_PATH;
    char* const argv[] = {const_cast<char*>(path), nullptr};
    const int failed = posix_spawn(&pid_, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    to_sim_ = input[1];
    from_sim_ = output[0];
    if (failed != 0) {
        pid_ = -1;
        last_error_ =
            QStringLiteral("could not start %1: %2")
                .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(failed)));
        close_pipes();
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
        if (from_sim_ < 0 || deadline.hasExpired()) return {};
        pollfd ready{from_sim_, POLLIN, 0};
        const int waited = ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
        if (waited < 0 && errno == EINTR) continue;
        if (waited <= 0) return {};
        char buffer[4096];
        const ssize_t got = ::read(from_sim_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};  // the simulator has gone
        pending_.append(buffer, got);
    }
}

QString SensorSimProcess::ask(const QString& command, int timeout_ms) {
    if (to_sim_ < 0 || !write_all(to_sim_, command.toUtf8() + '\n')) {
        last_error_ = QStringLiteral("the simulator is not running");
        return {};
    }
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
    if (pid_ <= 0) return -1;
    qint64 count = -1;
    if (to_sim_ >= 0) {
        // End of input makes the simulator print its final count and exit.
        ::close(to_sim_);
        to_sim_ = -1;
        count = parse_received(read_answer(10000));
    }
    int status = 0;
    QDeadlineTimer deadline(10000);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    pid_ = -1;
    close_pipes();
    return count;
}
