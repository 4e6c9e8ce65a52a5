// Closing the window while a BLE scan runs ends the process at once with status 0: the real
// program in a child process, scanning the simulated BlueZ of this test's private bus.
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include "ble/simulated_bluez_environment.h"

class BleCloseDuringScanTest : public QObject {
    Q_OBJECT
private slots:
    void closing_during_a_scan_ends_the_process_at_once();
};

void BleCloseDuringScanTest::closing_during_a_scan_ends_the_process_at_once() {
    SimulatedBluezEnvironment env;
    const QString error = env.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QProcess child;
    qint64 ended_at = 0;
    connect(&child, &QProcess::finished, this,
            [&ended_at] { ended_at = QElapsedTimer().msecsSinceReference(); });
    child.start(QStringLiteral(QUELLARIS_BLE_CLOSE_CHILD), {});  // inherits the bus address
    QVERIFY(child.waitForStarted());

    QByteArray diagnostics;
    while (!diagnostics.contains("scanning\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        diagnostics += child.readAllStandardError();
    }
    QVERIFY2(diagnostics.contains("scanning\n"), diagnostics.constData());
    QTRY_VERIFY_WITH_TIMEOUT(env.sim.state().value(QStringLiteral("discovering")).toBool(), 10000);
    QElapsedTimer scanning;
    scanning.start();
    child.write("go\n");

    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    diagnostics += child.readAllStandardError();
    QVERIFY2(diagnostics.contains("closing at "), diagnostics.constData());
    const QByteArray closed_at =
        diagnostics.mid(diagnostics.indexOf("closing at ") + 11).split('\n')[0];
    qInfo("process ended about %lld ms after the window was closed",
          ended_at - closed_at.toLongLong());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(!diagnostics.contains("close returned"), diagnostics.constData());
    QCOMPARE(child.exitCode(), 0);
    // It did not sit out the scan: the 8 s limit was still far off when the process ended.
    QVERIFY2(scanning.elapsed() < 6000, qPrintable(QString::number(scanning.elapsed())));
}

QTEST_GUILESS_MAIN(BleCloseDuringScanTest)
#include "ble_close_during_scan_test.moc"
