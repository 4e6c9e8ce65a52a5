#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one way tests (and the storms) start a child process: simulators, servers, brokers and the
// programs under test. Started with posix_spawn rather than QProcess: under ThreadSanitizer a
// fork of a multi-threaded test process may not start threads before it execs, and QProcess's
// fork path does. The child gets SIGTERM when the thread that started it ends (it is started
// through util-linux's setpriv --pdeathsig), so no daemon outlives a crashed test.
class SpawnedProcess {
public:
    // Which standard streams come back: output() is standard output, or standard error when only
    // that is captured; with Both, standard error comes back through errors().
    enum class Capture { StandardOutput, StandardError, Both };
    // Where a stream that is not captured goes.
    enum class Uncaptured { Inherit, Discard };

    SpawnedProcess() = default;
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;
    ~SpawnedProcess();

    // `environment` holds "NAME=value" entries added to (or replacing) this process's own, and
    // "NAME" entries removing one. Standard input is a pipe fed by write(). Returns an empty text
    // on success, otherwise what went wrong.
    QString start(const QString& program, const QStringList& arguments,
                  const QStringList& environment = {}, Capture capture = Capture::StandardOutput,
                  Uncaptured uncaptured = Uncaptured::Inherit);

    // Reads the captured stream until it holds `marker`; false if it did not within the time
    // or the stream ended first.
    bool wait_for_output(const QByteArray& marker, int timeout_ms);
    QByteArray output() const { return output_; }
    QByteArray errors() const { return errors_; }
    // Hands over what output() holds and starts it afresh, for callers that read line by line.
    QByteArray take_output();
    // Collects what the captured streams hold, waiting up to `timeout_ms` for the first bytes;
    // false once they have ended (nothing more will come).
    bool read_available(int timeout_ms);

    bool write(const QByteArray& bytes);
    // End of input: a child that reads commands until then finishes.
    void close_input();

    // Waits for the child to end; false if it still runs after the time.
    bool wait_for_exit(int timeout_ms);
    bool exited_normally() const { return exited_normally_; }
    int exit_code() const { return exit_code_; }
    bool running();
    // -1 once the child has ended and been reaped.
    pid_t pid() const { return pid_; }

    // SIGTERM, then SIGKILL if the child has not ended within a few seconds.
    void stop();
    // SIGKILL at once.
    void kill();

private:
    void close_pipes();

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;  // standard output, or standard error when only that is captured
    int errors_from_child_ = -1;
    QByteArray output_;
    QByteArray errors_;
    bool exited_normally_ = false;
    int exit_code_ = -1;
};
