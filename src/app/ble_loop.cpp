#include "app/ble_loop.h"

#include <QThread>

void BleLoop::stop() {
    submit([] { QThread::currentThread()->quit(); });
}
