#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "support/spawned_process.h"

// Runs quellaris-bluez-sim on a given bus and drives it over its control
// interface (org.quellaris.BluezSim1) on a connection of its own, apart from
// the system-bus connection that Qt Bluetooth uses.
class BluezSimProcess {
public:
    BluezSimProcess() = default;
    BluezSimProcess(const BluezSimProcess&) = delete;
    BluezSimProcess& operator=(const BluezSimProcess&) = delete;
    ~BluezSimProcess();

    // Returns an empty text on success, otherwise what went wrong.
    QString start(const QString& bus_address);
    void stop();
    bool running() { return process_.running(); }

    // Advertise as a sensor; see SimControl::Advertise for the options.
    void advertise(const QVariantMap& options);
    // True when the payload went out as a notification.
    bool notify(const QByteArray& payload);
    void switch_off();
    void set_advertising(bool advertising);
    void resolve_services();
    void set_powered(bool powered);
    // See SimControl::SetTiming; reset() brings back the default timing.
    void set_timing(const QVariantMap& options);
    void reset();
    // Every call that reached the simulated org.bluez, oldest first, as
    // "Interface.Member /object/path arguments...".
    QStringList calls();
    QVariantMap state();

private:
    QDBusMessage call(const QString& method, const QVariantList& arguments = {});

    SpawnedProcess process_;
    QString connection_name_;
};
