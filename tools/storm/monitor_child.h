#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "support/spawned_process.h"

// One run of quellaris-storm-monitor on the storm's X server, driven through its command lines.
class MonitorChild {
public:
    struct State {
        QString link;  // "SERIAL", "BLE" or "-"
        bool connected = false;
        bool recording = false;
        int interval = 0;
        QString file;  // "-" before the first recording
        QString status;
    };

    // `program`: another build of quellaris-storm-monitor; empty: the one built beside this.
    explicit MonitorChild(QString program = {}) : program_(std::move(program)) {}
    ~MonitorChild();

    // Starts the program and waits until it answers; false with error() otherwise. With `watch`
    // its reading watcher runs (see storm_monitor.cpp).
    bool start(const QProcessEnvironment& environment, bool watch = true);
    // Sends one command; false if no answer came within the time.
    bool command(const QString& line, int timeout_ms = 20000);
    bool state(State* out, int timeout_ms = 20000);
    qint64 pid() const { return process_.pid(); }

    // Asks the window to close the way a window manager does; the close-to-exit time in ms, or
    // -1 with error() set if it did not end in `limit_ms`, or did not end with status 0.
    qint64 close_and_time(const QString& wm_close, int limit_ms);
    // Kills a child that is still running.
    void kill();

    // "violation: ..." lines the program printed so far.
    QStringList violations();
    QString error() const { return error_; }
    // The end of what the program printed on standard error.
    QString diagnostics();
    // Open descriptors and threads, from /proc.
    int descriptors() const;
    int threads() const;

private:
    QString wait_answer(int timeout_ms);

    QString program_;
    QProcessEnvironment environment_;
    SpawnedProcess process_;
    QByteArray stdout_;
    QString error_;
};
