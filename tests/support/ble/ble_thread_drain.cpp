/*
 * Lets a test catch up with the BLE thread by sending a marker through that thread's own queue.
 */
#include "ble_thread_drain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTest>
#include <atomic>
#include <memory>

#include "app/ble_loop.h"
#include "app/pc_monitor_app.h"

bool drain_ble_thread(PCMonitorApp& app, int timeout_ms) {
    // Shared with the closures, because they may still run after a timeout has made this function
    // return.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    BleLoop* loop = app.async_loop;
    loop->submit([loop, reached] {
        QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.bluez"), QStringLiteral("/org/bluez/hci0"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        ping << QStringLiteral("org.bluez.Adapter1") << QStringLiteral("Address");
        // The reply's content does not matter, only its place in the message order, so it is
        // dropped.
        QDBusConnection::systemBus().call(ping, QDBus::Block, 5000);
        loop->submit([reached] { reached->store(true); });
    });
    const QDeadlineTimer deadline(timeout_ms);
    while (!reached->load()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}
