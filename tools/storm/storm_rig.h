#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

#include "support/ble/simulated_bluez_environment.h"
#include "support/serial/sensor_sim_process.h"
#include "support/xvfb/xvfb_server.h"

// What the storms run the monitor against: a private X server, a private system bus with the
// simulated BlueZ advertising a sensor that notifies "b<n>,2,2,2,2,2" every 100 ms, the sensor
// simulator on a pseudo-terminal streaming a line every `line_ms`, and a home folder of their own.
class StormRig {
public:
    ~StormRig();

    bool start(int line_ms, QString* error);
    QProcessEnvironment environment() const;
    QString home() const { return home_.path(); }

    // A fresh simulator (the previous one unplugged or not): its device path, empty on failure.
    QString replug_sensor(QString* error);
    bool unplug_sensor() { return sensor_ && sensor_->unplug(); }

    // The simulated BlueZ forgets what a monitor that ended left behind (its discovery, its
    // link), as after the daemon's own clean-up, and the sensor advertises again.
    void reset_ble();
    // The sensor loses power.
    void switch_off_ble();
    void advertise_ble();
    void set_ble_advertising(bool advertising);

private:
    void feed_ble();

    XvfbServer xvfb_;
    SimulatedBluezEnvironment ble_;
    std::unique_ptr<SensorSimProcess> sensor_;
    QTemporaryDir home_;
    int line_ms_ = 50;
    std::atomic<bool> feeding_{false};
    std::thread feeder_;
};
