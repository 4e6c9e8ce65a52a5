/*
 * Brings up the surroundings the monitor runs in and tears them down again. start() goes step by
 * step and stops at the first failure, leaving its reason in the caller's string. Once it
 * succeeds, a background thread keeps sending BLE readings while the caller replugs the sensor or
 * resets the BLE side.
 */
#include "storm_rig.h"

#include <QDir>
#include <chrono>

StormRig::~StormRig() {
    // The feeder uses ble_, so it is joined before ble_ stops; after a failed start there is no
    // thread to join.
    feeding_ = false;
    if (feeder_.joinable()) feeder_.join();
    if (sensor_) sensor_->stop();
    ble_.stop();
}

bool StormRig::start(int line_ms, QString* error) {
    // Stored first because replug_sensor() builds its play command from it.
    line_ms_ = line_ms;
    if (!home_.isValid() || !QDir(home_.path()).mkpath(QStringLiteral("Desktop"))) {
        *error = QStringLiteral("no home folder");
        return false;
    }
    if (!xvfb_.start(std::chrono::seconds(30), error)) return false;
    *error = ble_.start();  // points this process's system bus at the private one
    if (!error->isEmpty()) return false;
    advertise_ble();
    if (replug_sensor(error).isEmpty()) return false;
    // Set before the thread starts, or feed_ble() could see false and return at once.
    feeding_ = true;
    feeder_ = std::thread([this] { feed_ble(); });
    return true;
}

QProcessEnvironment StormRig::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xvfb_.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home_.path());
    return env;
}

QString StormRig::replug_sensor(QString* error) {
    if (sensor_) sensor_->stop();
    sensor_ = std::make_unique<SensorSimProcess>();
    if (!sensor_->start()) {
        *error = QStringLiteral("sensor simulator: ") + sensor_->last_error();
        return {};
    }
    if (!sensor_->run(QStringLiteral("play %1").arg(line_ms_))) {
        *error = QStringLiteral("sensor simulator does not play");
        return {};
    }
    return sensor_->device_path();
}

void StormRig::reset_ble() {
    ble_.sim.reset();
    advertise_ble();
}

void StormRig::switch_off_ble() { ble_.sim.switch_off(); }

void StormRig::advertise_ble() {
    ble_.sim.advertise({{QStringLiteral("name"), QStringLiteral("Quellaris")}});
}

void StormRig::set_ble_advertising(bool advertising) { ble_.sim.set_advertising(advertising); }

void StormRig::feed_ble() {
    // Notifications go out only while the monitor has them enabled; the others are dropped.
    for (quint64 n = 1; feeding_; ++n) {
        // The counter makes each reading differ from the last: b1,2,2,2,2,2, then b2,2,2,2,2,2.
        ble_.sim.notify(QStringLiteral("b%1,2,2,2,2,2").arg(n).toUtf8());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
