#pragma once

#include <QString>
#include <chrono>

#include "support/spawned_process.h"

// A private Xvfb server for one test program. Xvfb picks a free display number itself, so tests
// running side by side never collide; the server goes away with this object, or with the test
// process if that dies first.
class XvfbServer {
public:
    // Starts the server and waits until it accepts clients; false with `error` set otherwise.
    bool start(std::chrono::milliseconds timeout, QString* error);
    // ":N", for DISPLAY.
    QString display() const { return display_; }

private:
    SpawnedProcess process_;
    QString display_;
};
