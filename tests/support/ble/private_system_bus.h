#pragma once

#include <QProcess>
#include <QString>
#include <memory>

// A dbus-daemon of our own that stands in for the system bus. start() points
// DBUS_SYSTEM_BUS_ADDRESS of this process at it, so it has to run before
// anything in the process touches the system bus. The daemon is stopped by
// stop() or the destructor, and dies with the test process if that crashes.
class PrivateSystemBus {
public:
    PrivateSystemBus() = default;
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;
    ~PrivateSystemBus();

    // Returns an empty text on success, otherwise what went wrong.
    QString start();
    void stop();
    QString address() const { return address_; }

private:
    std::unique_ptr<QProcess> daemon_;
    QString address_;
};

// Makes a child process receive SIGTERM when the process that started it
// dies, so no daemon outlives a crashed test.
void end_child_with_parent(QProcess& process);

// Stops a child: SIGTERM, then SIGKILL if it has not gone within a few seconds.
void stop_child(QProcess& process);
