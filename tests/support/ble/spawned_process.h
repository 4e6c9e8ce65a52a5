#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// A child process for tests, started with posix_spawn rather than QProcess: under
// ThreadSanitizer a fork of a multi-threaded test process may not start threads before it
// execs, and QProcess's fork path does. The child gets SIGTERM when the test process dies (it is
// started through util-linux's setpriv --pdeathsig), so no daemon outlives a crashed test.
class SpawnedProcess {
public:
    enum class Capture { StandardOutput, StandardError };

    SpawnedProcess() = default;
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;
    ~SpawnedProcess();

    // `environment` holds "NAME=value" entries added to (or replacing) this process's own. The
    // captured stream comes back through output(); the other one is inherited. Standard input is
    // a pipe fed by write(). Returns an empty text on success, otherwise what went wrong.
    QString start(const QString& program, const QStringList& arguments,
                  const QStringList& environment = {}, Capture capture = Capture::StandardOutput);

    // Reads the captured stream until it holds `marker`; false if it did not within the time
    // or the stream ended first.
    bool wait_for_output(const QByteArray& marker, int timeout_ms);
    QByteArray output() const { return output_; }
    bool write(const QByteArray& bytes);

    // Waits for the child to end; false if it still runs after the time.
    bool wait_for_exit(int timeout_ms);
    bool exited_normally() const { return exited_normally_; }
    int exit_code() const { return exit_code_; }
    bool running();
    pid_t pid() const { return pid_; }

    // SIGTERM, then SIGKILL if the child has not ended within a few seconds.
    void stop();

private:
    void read_available(int timeout_ms);
    void close_pipes();

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    QByteArray output_;
    bool exited_normally_ = false;
    int exit_code_ = -1;
};
