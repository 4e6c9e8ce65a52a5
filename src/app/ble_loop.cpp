#include "app/ble_loop.h"

#include <QMetaObject>
#include <QThread>

void BleLoop::submit(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void BleLoop::stop() {
    submit([] { QThread::currentThread()->quit(); });
}
