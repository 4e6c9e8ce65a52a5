#include "sim_control.h"

#include <QCoreApplication>

#include "simulated_bluez.h"

SimControl::SimControl(SimulatedBluez& bluez, QObject* parent) : QObject(parent), bluez_(bluez) {}

void SimControl::Advertise(const QVariantMap& options) {
    SensorScenario scenario;
    scenario.address = options.value(QStringLiteral("address"), scenario.address).toString();
    scenario.name = options.value(QStringLiteral("name")).toString();
    scenario.local_name = options.value(QStringLiteral("local_name")).toString();
    scenario.refuse_connect = options.value(QStringLiteral("refuse_connect"), false).toBool();
    scenario.has_characteristic =
        options.value(QStringLiteral("has_characteristic"), true).toBool();
    scenario.has_config_descriptor =
        options.value(QStringLiteral("has_config_descriptor"), true).toBool();
    scenario.resolve_services = options.value(QStringLiteral("resolve_services"), true).toBool();
    scenario.connect_delay_ms = options.value(QStringLiteral("connect_delay_ms"), 0).toInt();
    bluez_.advertise(scenario);
}

bool SimControl::Notify(const QByteArray& payload) { return bluez_.notify(payload); }
void SimControl::SwitchOff() { bluez_.switch_off(); }
void SimControl::SetAdvertising(bool advertising) { bluez_.set_advertising(advertising); }
void SimControl::ResolveServices() { bluez_.resolve_services(); }
void SimControl::SetPowered(bool powered) { bluez_.set_powered(powered); }
void SimControl::SetTiming(const QVariantMap& options) {
    BluezTiming timing = bluez_.timing();
    timing.disconnect_delay_ms =
        options.value(QStringLiteral("disconnect_delay_ms"), timing.disconnect_delay_ms).toInt();
    timing.temporary_timeout_ms =
        options.value(QStringLiteral("temporary_timeout_ms"), timing.temporary_timeout_ms).toInt();
    bluez_.set_timing(timing);
}
void SimControl::Reset() { bluez_.reset(); }
QStringList SimControl::Calls() { return bluez_.calls(); }
void SimControl::ClearCalls() { bluez_.clear_calls(); }
QVariantMap SimControl::State() { return bluez_.state(); }
void SimControl::Quit() { QCoreApplication::quit(); }
