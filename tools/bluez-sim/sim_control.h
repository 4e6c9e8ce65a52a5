#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class SimulatedBluez;

// The test's remote control, exported as org.quellaris.BluezSim at
// /org/quellaris/sim on its own bus connection, so its calls never show up in
// the call log of the simulated daemon.
class SimControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quellaris.BluezSim1")
public:
    static constexpr const char* kServiceName = "org.quellaris.BluezSim";
    static constexpr const char* kObjectPath = "/org/quellaris/sim";

    explicit SimControl(SimulatedBluez& bluez, QObject* parent = nullptr);

public slots:
    // Starts advertising the sensor. Options (all optional): "name" (s),
    // "local_name" (s), "address" (s), "refuse_connect" (b),
    // "has_characteristic" (b), "has_config_descriptor" (b),
    // "resolve_services" (b), "connect_delay_ms" (i).
    Q_SCRIPTABLE void Advertise(const QVariantMap& options);
    // Sends one notification; false when no one has enabled notifications.
    Q_SCRIPTABLE bool Notify(const QByteArray& payload);
    // The sensor loses power: the link drops and it stops advertising.
    Q_SCRIPTABLE void SwitchOff();
    // Stops or restarts advertising; a connected sensor that stops advertising
    // vanishes once its link is gone.
    Q_SCRIPTABLE void SetAdvertising(bool advertising);
    // Completes a connection held back by "resolve_services": false.
    Q_SCRIPTABLE void ResolveServices();
    Q_SCRIPTABLE void SetPowered(bool powered);
    // Changes the daemon's timing until Reset(): "disconnect_delay_ms" (i),
    // "temporary_timeout_ms" (i); a missing option keeps its value.
    Q_SCRIPTABLE void SetTiming(const QVariantMap& options);
    Q_SCRIPTABLE void Reset();
    Q_SCRIPTABLE QStringList Calls();
    Q_SCRIPTABLE void ClearCalls();
    Q_SCRIPTABLE QVariantMap State();
    Q_SCRIPTABLE void Quit();

private:
    SimulatedBluez& bluez_;
};
