#pragma once

#include "bluez_sim_process.h"
#include "private_system_bus.h"

// The private bus with the simulated BlueZ on it, for one test process. Start
// it before anything touches the system bus (Qt keeps its first system-bus
// connection for the life of the process).
struct SimulatedBluezEnvironment {
    PrivateSystemBus bus;
    BluezSimProcess sim;

    // Returns an empty text on success, otherwise what went wrong.
    QString start() {
        QString error = bus.start();
        if (error.isEmpty()) error = sim.start(bus.address());
        return error;
    }
    void stop() {
        sim.stop();
        bus.stop();
    }
};
