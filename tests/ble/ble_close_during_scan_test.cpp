// Closing the window while a BLE scan runs ends the process at once with status 0: the real
// program in a child process, scanning the simulated BlueZ of this test's private bus.
#include <QElapsedTimer>
#include <QTest>

#include "ble/simulated_bluez_environment.h"
#include "support/spawned_process.h"

class BleCloseDuringScanTest : public QObject {
    Q_OBJECT
private slots:
    void closing_during_a_scan_ends_the_process_at_once();
};

void BleCloseDuringScanTest::closing_during_a_scan_ends_the_process_at_once() {
    SimulatedBluezEnvironment env;
    const QString error = env.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    SpawnedProcess child;  // inherits the bus address
    QVERIFY2(child
                 .start(QStringLiteral(QUELLARIS_BLE_CLOSE_CHILD), {}, {},
                        SpawnedProcess::Capture::StandardError)
                 .isEmpty(),
             "cannot start the child");
    QVERIFY2(child.wait_for_output("scanning\n", 30000), child.output().constData());
    QTRY_VERIFY_WITH_TIMEOUT(env.sim.state().value(QStringLiteral("discovering")).toBool(), 10000);
    QElapsedTimer since_close;
    since_close.start();
    QVERIFY(child.write("go\n"));

    QVERIFY2(child.wait_for_exit(30000), child.output().constData());
    const qint64 ended_after = since_close.elapsed();
    qInfo("process ended about %lld ms after the window was told to close", ended_after);
    const QByteArray diagnostics = child.output();
    QVERIFY2(diagnostics.contains("closing at "), diagnostics.constData());
    QVERIFY2(!diagnostics.contains("close returned"), diagnostics.constData());
    QVERIFY(child.exited_normally());
    QCOMPARE(child.exit_code(), 0);
    // It did not sit out the scan: its 8 s limit was still far off when the process ended.
    QVERIFY2(ended_after < 6000, qPrintable(QString::number(ended_after)));
}

QTEST_GUILESS_MAIN(BleCloseDuringScanTest)
#include "ble_close_during_scan_test.moc"
