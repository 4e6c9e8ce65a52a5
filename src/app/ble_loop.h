#pragma once

#include "common/closure_queue.h"

// The event loop that runs all Bluetooth LE work. It lives on the BLE thread; any thread may hand
// it a closure, which runs there in submission order without the caller waiting for it.
class BleLoop : public ClosureQueue {
    Q_OBJECT
public:
    using ClosureQueue::ClosureQueue;

    // Ends the loop after the closure it is running; the BLE thread then finishes.
    void stop();
};
