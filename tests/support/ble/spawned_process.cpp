/*
 * Runs a child program with pipes to its standard input and from one of its output streams.
 * start() spawns it, and the captured bytes gather in output_ whenever one of the waits reads the
 * pipe; no thread reads in the background. running() also collects the exit status, after which
 * pid_ is -1. A descriptor of -1 means that the pipe is closed, and the other methods rely on
 * that.
 */
#include "spawned_process.h"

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
#include <vector>

extern char** environ;

SpawnedProcess::~SpawnedProcess() { stop(); }

QString SpawnedProcess::start(const QString& program, const QStringList& arguments,
                              const QStringList& environment, Capture capture) {
    // Ends an earlier child first. output_ is cleared afterwards, because stopping can still read
    // from the old pipe.
    stop();
    output_.clear();
    // A test never wants to die of SIGPIPE when a child has gone.
    ::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }

    // setpriv asks for SIGTERM when the parent goes, then becomes the program, so pid_ is the
    // program's own. If the program itself cannot be run, the spawn still succeeds and the child
    // ends early.
    QList<QByteArray> args{"setpriv", "--pdeathsig", "TERM", "--", program.toLocal8Bit()};
    for (const QString& argument : arguments) args.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);

    QList<QByteArray> env;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray item(*entry);
        // The name keeps its "=", so an extra "HOME=/x" replaces "HOME=/root" but leaves
        // "HOMEPAGE=y" alone.
        const QByteArray name = item.left(item.indexOf('=') + 1);
        bool replaced = false;
        for (const QString& extra : environment) replaced |= extra.toLocal8Bit().startsWith(name);
        if (!replaced) env.append(item);
    }
    for (const QString& extra : environment) env.append(extra.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& item : env) envp.push_back(item.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(
        &actions, output[1], capture == Capture::StandardOutput ? STDOUT_FILENO : STDERR_FILENO);
    const int failed = posix_spawnp(&pid_, "setpriv", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    to_child_ = input[1];
    from_child_ = output[0];
    // posix_spawnp returns the error number and does not report it through errno. The pipe ends
    // are already in the members, so close_pipes() can release them.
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

void SpawnedProcess::read_available(int timeout_ms) {
    if (from_child_ < 0) return;
    pollfd watch{from_child_, POLLIN, 0};
    if (::poll(&watch, 1, timeout_ms) <= 0) return;
    char buffer[4096];
    const ssize_t got = ::read(from_child_, buffer, sizeof buffer);
    if (got > 0) {
        output_.append(buffer, got);
    } else if (got == 0) {
        ::close(from_child_);  // the child closed the stream (or ended)
        from_child_ = -1;
    }
}

bool SpawnedProcess::wait_for_output(const QByteArray& marker, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    // Searches all the output so far, as a marker may be split over two reads.
    while (!output_.contains(marker)) {
        if (deadline.hasExpired() || from_child_ < 0) return false;
        read_available(int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
    return true;
}

// A pipe may take only part of the bytes, so the rest is sent in further rounds. With SIGPIPE
// ignored, a child that has gone shows as a failed write.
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

bool SpawnedProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
    if (reaped == 0) return true;
    if (reaped == pid_) {
        exited_normally_ = WIFEXITED(status);
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A reaped process id may be given to another process, so it must not be signalled or waited
    // for again.
    pid_ = -1;
    return false;
}

bool SpawnedProcess::wait_for_exit(int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    while (running()) {
        if (deadline.hasExpired()) return false;
        // Keep draining the captured stream so a chatty child never blocks on a full pipe.
        read_available(10);
        // With the stream closed read_available() returns at once, and the loop would spin without
        // this pause.
        if (from_child_ < 0) QThread::msleep(10);
    }
    // Whatever the child wrote before it ended is in the pipe now. A grandchild (a sanitizer's
    // symbolizer, say) may hold the stream open, so nothing more is waited for.
    for (qsizetype before = -1; from_child_ >= 0 && before != output_.size();) {
        // Stops after a round that adds nothing: 10000 waiting bytes take reads of 4096, 4096 and
        // 1808, then an empty one.
        before = output_.size();
        read_available(0);
    }
    return true;
}

void SpawnedProcess::stop() {
    if (running()) {
        ::kill(pid_, SIGTERM);
        // SIGTERM gives the child three seconds to clean up before it is killed.
        if (!wait_for_exit(3000)) {
            ::kill(pid_, SIGKILL);
            wait_for_exit(3000);
        }
    }
    close_pipes();
}

void SpawnedProcess::close_pipes() {
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
    to_child_ = from_child_ = -1;
}
