#pragma once

#include <QString>

#include "support/spawned_process.h"

// A dbus-daemon of our own that stands in for the system bus. start() points
// DBUS_SYSTEM_BUS_ADDRESS of this process at it, so it has to run before anything in the
// process touches the system bus. The daemon is stopped by stop() or the destructor, and dies
// with the test process if that crashes.
class PrivateSystemBus {
public:
    PrivateSystemBus() = default;
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;
    ~PrivateSystemBus() { stop(); }

    // Returns an empty text on success, otherwise what went wrong.
    QString start();
    void stop() { daemon_.stop(); }
    QString address() const { return address_; }

private:
    SpawnedProcess daemon_;
    QString address_;
};
