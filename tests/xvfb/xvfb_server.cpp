/*
 * Forks an X server, reads its display number from a pipe and ends the process again. start()
 * blocks until a full line arrives, the pipe ends or the deadline passes, and sets display_ in the
 * first case alone. pid_ ties the methods together: it is positive while there is a child to reap,
 * so stop() can run after a failed start and again from the destructor.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QStandardPaths>
#include <thread>

namespace {

constexpr int DISPLAY_FD = 3;  // where Xvfb writes its display number once it is ready

}  // namespace

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(std::chrono::milliseconds timeout, QString* error) {
    const QByteArray program = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe failed");
        return false;
    }
    const QByteArray fd_text = QByteArray::number(DISPLAY_FD);
    // Built before the fork because the child must not allocate; program and fd_text own the bytes
    // these pointers use.
    const char* const argv[] = {program.constData(), "-displayfd", fd_text.constData(),
                                "-screen",           "0",          "800x700x24",
                                "-nolisten",         "tcp",        nullptr};
    pid_ = fork();
    if (pid_ < 0) {
        *error = QStringLiteral("fork failed");
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        // dup2 onto the same number changes nothing and would leave close-on-exec set, so the flag
        // is cleared by hand. In the other case the copy starts without it: with pipe ends 3 and
        // 4, the copy of 4 replaces the read end at 3.
        if (fds[1] == DISPLAY_FD) {
            fcntl(DISPLAY_FD, F_SETFD, 0);
        } else {
            dup2(fds[1], DISPLAY_FD);
        }
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    // While the parent held this end open, read() could never report that the child had died.
    close(fds[1]);

    QByteArray number;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!number.endsWith('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fds[0], POLLIN, 0};
        // A negative timeout makes poll wait forever, so the remaining time is checked first.
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            *error = QStringLiteral("Xvfb did not report a display in time");
            break;
        }
        char buffer[16];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            *error = QStringLiteral("Xvfb ended before it was ready");
            break;
        }
        number.append(buffer, got);
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        stop();
        return false;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

void XvfbServer::stop() {
    // kill() with 0 or -1 would signal the whole process group or every process it may reach.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Xvfb removes its lock file on SIGTERM; give it a few seconds before forcing it.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
