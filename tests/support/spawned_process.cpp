#include "support/spawned_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace {

QByteArray variable_name(const QByteArray& entry) {
    const qsizetype equals = entry.indexOf('=');
    return equals < 0 ? entry : entry.left(equals);
}

// This process's environment with `changes` applied (see SpawnedProcess::start).
QList<QByteArray> child_environment(const QStringList& changes) {
    QList<QByteArray> changed;
    for (const QString& change : changes) changed.append(change.toLocal8Bit());
    QList<QByteArray> result;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray item(*entry);
        bool replaced = false;
        for (const QByteArray& change : changed) {
            replaced |= variable_name(change) == variable_name(item);
        }
        if (!replaced) result.append(item);
    }
    for (const QByteArray& change : changed) {
        if (change.contains('=')) result.append(change);
    }
    return result;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

SpawnedProcess::~SpawnedProcess() { stop(); }

QString SpawnedProcess::start(const QString& program, const QStringList& arguments,
                              const QStringList& environment, Capture capture,
                              Uncaptured uncaptured) {
    stop();
    output_.clear();
    errors_.clear();
    // A test never wants to die of SIGPIPE when a child has gone.
    ::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    int errors[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        (capture == Capture::Both && ::pipe2(errors, O_CLOEXEC) != 0)) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }

    QList<QByteArray> args{"setpriv", "--pdeathsig", "TERM", "--", program.toLocal8Bit()};
    for (const QString& argument : arguments) args.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);
    QList<QByteArray> env = child_environment(environment);
    std::vector<char*> envp;
    for (QByteArray& item : env) envp.push_back(item.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    const int captured = capture == Capture::StandardError ? STDERR_FILENO : STDOUT_FILENO;
    posix_spawn_file_actions_adddup2(&actions, output[1], captured);
    if (capture == Capture::Both) {
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    } else if (uncaptured == Uncaptured::Discard) {
        const int other = captured == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO;
        posix_spawn_file_actions_addopen(&actions, other, "/dev/null", O_WRONLY, 0);
    }
    const int failed = posix_spawnp(&pid_, "setpriv", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (errors[1] >= 0) ::close(errors[1]);
    to_child_ = input[1];
    from_child_ = output[0];
    errors_from_child_ = errors[0];
    if (failed != 0) {
        pid_ = -1;
        close_pipes();
        return QStringLiteral("cannot start %1: %2")
            .arg(program, QString::fromLocal8Bit(std::strerror(failed)));
    }
    exited_normally_ = false;
    exit_code_ = -1;
    return {};
}

bool SpawnedProcess::read_available(int timeout_ms) {
    struct Stream {
        int& fd;
        QByteArray& into;
    };
    Stream streams[] = {{from_child_, output_}, {errors_from_child_, errors_}};
    pollfd watch[2];
    nfds_t count = 0;
    for (const Stream& stream : streams) {
        if (stream.fd >= 0) watch[count++] = pollfd{stream.fd, POLLIN, 0};
    }
    if (count == 0) return false;
    if (::poll(watch, count, timeout_ms) <= 0) return true;
    for (Stream& stream : streams) {
        if (stream.fd < 0) continue;
        for (const pollfd& ready : watch) {
            if (ready.fd != stream.fd || ready.revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(stream.fd, buffer, sizeof buffer);
            if (got > 0) {
                stream.into.append(buffer, got);
            } else if (got == 0 || errno != EINTR) {
                close_fd(stream.fd);  // the child closed the stream (or ended)
            }
            break;
        }
    }
    return from_child_ >= 0 || errors_from_child_ >= 0;
}

bool SpawnedProcess::wait_for_output(const QByteArray& marker, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    while (!output_.contains(marker)) {
        if (deadline.hasExpired() || from_child_ < 0) return false;
        read_available(int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
    return true;
}

QByteArray SpawnedProcess::take_output() { return std::exchange(output_, {}); }

bool SpawnedProcess::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size() && to_child_ >= 0) {
        const ssize_t written = ::write(to_child_, bytes.constData() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += written;
    }
    return done == bytes.size();
}

void SpawnedProcess::close_input() { close_fd(to_child_); }

bool SpawnedProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
    if (reaped == 0) return true;
    if (reaped == pid_) {
        exited_normally_ = WIFEXITED(status);
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_ = -1;
    return false;
}

bool SpawnedProcess::wait_for_exit(int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    while (running()) {
        if (deadline.hasExpired()) return false;
        // Keep draining the captured streams so a chatty child never blocks on a full pipe.
        if (!read_available(10)) QThread::msleep(10);
    }
    // Whatever the child wrote before it ended is in the pipes now. A grandchild (a sanitizer's
    // symbolizer, say) may hold a stream open, so nothing more is waited for.
    for (qsizetype before = -1; before != output_.size() + errors_.size();) {
        before = output_.size() + errors_.size();
        if (!read_available(0)) break;
    }
    return true;
}

void SpawnedProcess::stop() {
    if (running()) {
        ::kill(pid_, SIGTERM);
        if (!wait_for_exit(3000)) kill();
    }
    close_pipes();
}

void SpawnedProcess::kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    wait_for_exit(10000);
}

void SpawnedProcess::close_pipes() {
    close_fd(to_child_);
    close_fd(from_child_);
    close_fd(errors_from_child_);
}
