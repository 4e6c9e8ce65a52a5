// With no BlueZ to reach, "CONNECT VIA BLE" ends in "BLE Refused: {error}" with a readable
// text, never a hang or a crash. QUELLARIS_TEST_BUS picks the case, one per process since Qt
// keeps its first system-bus connection: "empty" (a bus without org.bluez, the default) or
// "none" (no bus at all).
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ble/private_system_bus.h"
#include "support/test_platform.h"

class BleWithoutBluezTest : public QObject {
    Q_OBJECT
private slots:
    void press_is_refused_with_a_reason();
};

void BleWithoutBluezTest::press_is_refused_with_a_reason() {
    PrivateSystemBus bus;
    if (qEnvironmentVariable("QUELLARIS_TEST_BUS") == QLatin1String("none")) {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quellaris-no-bus");
    } else {
        const QString error = bus.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    TestPlatform platform;
    TestApp test(platform);
    PCMonitorApp& app = *test.app;
    app.btn_ble_connect->click();
    const QString prefix = QStringLiteral("BLE Refused: ");
    QTRY_VERIFY_WITH_TIMEOUT(app.lbl_status->text().startsWith(prefix), 20000);
    const QString reason = app.lbl_status->text().mid(prefix.size());
    qInfo("reason given: %s", qPrintable(reason));
    QVERIFY2(reason.size() > 10, qPrintable(reason));
    std::lock_guard guard(app.app_lock);
    QVERIFY(!app.is_connected);
    QVERIFY(app.connection_type.isEmpty());
}

QTEST_MAIN(BleWithoutBluezTest)
#include "ble_without_bluez_test.moc"
