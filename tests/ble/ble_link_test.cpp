// "CONNECT VIA BLE" end to end: the monitor's own BLE code on the real Qt Bluetooth stack,
// against the simulated BlueZ on a private bus that this test process starts itself.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ble/ble_thread_drain.h"
#include "ble/simulated_bluez_environment.h"
#include "support/serial/usb_rig.h"

namespace {

constexpr int WAIT_MS = 8000;  // generous: a readout tick is 2 s, the sensor answers in ms

const QString SCANNING_TEXT = QStringLiteral("Scanning BLE Channels for 'Quellaris'...");
const QString CONNECTED_TEXT = QStringLiteral("Connected via BLE to Quellaris");
const QString LOST_TEXT = QStringLiteral("Device connection lost.");
const QString REFUSED_PREFIX = QStringLiteral("BLE Refused: ");

const QVariantMap SENSOR{{QStringLiteral("name"), QStringLiteral("Quellaris")}};

QStringList as_list(const PMReading& reading) { return {reading.begin(), reading.end()}; }
const QStringList PLACEHOLDER = as_list(placeholder_reading());

struct LinkFields {
    bool connected;
    QString type;
    bool has_client;
};

LinkFields link_fields(PCMonitorApp& app) {
    std::lock_guard guard(app.app_lock);
    return {app.is_connected, app.connection_type, app.ble_client != nullptr};
}

bool recording(PCMonitorApp& app) {
    std::lock_guard guard(app.app_lock);
    return app.is_recording;
}

int count_calls(const QStringList& calls, const QString& prefix) {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const QString& call) { return call.startsWith(prefix); }));
}

}  // namespace

class BleLinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void finds_the_sensor_data();
    void finds_the_sensor();
    void name_in_other_capitals_times_out();
    void each_notification_is_one_line();
    void switch_off_during_recording_loses_the_link();
    void failures_keep_their_fields_data();
    void failures_keep_their_fields();
    void usb_to_ble_and_back();
    void ble_press_replaces_ble_link();
    void press_during_scan_discards_its_result();
    void superseded_attempt_disconnects_its_client();
    void second_press_keeps_the_new_link_data();
    void second_press_keeps_the_new_link();

private:
    // Presses "CONNECT VIA BLE" and waits for the subscription to be in place.
    bool connect_ble(UsbRig& rig);

    SimulatedBluezEnvironment env_;
};

void BleLinkTest::initTestCase() {
    const QString error = env_.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void BleLinkTest::init() { env_.sim.reset(); }

// The program only listens: whatever a test did, enabling notifications is the only write that
// reached the device.
void BleLinkTest::cleanup() {
    const QStringList calls = env_.sim.calls();
    QCOMPARE(count_calls(calls, QStringLiteral("GattCharacteristic1.WriteValue")), 0);
    for (const QString& call : calls.filter(QStringLiteral("GattDescriptor1.WriteValue"))) {
        QVERIFY2(call.contains(QStringLiteral(" 0100")), qPrintable(call));
    }
}

void BleLinkTest::cleanupTestCase() { env_.stop(); }

bool BleLinkTest::connect_ble(UsbRig& rig) {
    rig.app().btn_ble_connect->click();
    return QTest::qWaitFor([&] { return rig.status_text() == CONNECTED_TEXT; }, 2 * WAIT_MS) &&
           QTest::qWaitFor(
               [&] { return env_.sim.state().value(QStringLiteral("notifying")).toBool(); },
               WAIT_MS);
}

void BleLinkTest::finds_the_sensor_data() {
    QTest::addColumn<QVariantMap>("advertisement");
    QTest::newRow("device name") << SENSOR;
    QTest::newRow("advertised local name only")
        << QVariantMap{{QStringLiteral("local_name"), QStringLiteral("Quellaris")}};
}

void BleLinkTest::finds_the_sensor() {
    QFETCH(QVariantMap, advertisement);
    env_.sim.advertise(advertisement);
    UsbRig rig;

    rig.app().btn_ble_connect->click();
    // The scan stops at its first match: the link is up long before the 8 s scan limit.
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), CONNECTED_TEXT, 7500);
    QVERIFY(rig.app().btn_record->isEnabled());
    const LinkFields fields = link_fields(rig.app());
    QVERIFY(fields.connected);
    QCOMPARE(fields.type, QStringLiteral("BLE"));
    QVERIFY(count_calls(env_.sim.calls(), QStringLiteral("Adapter1.StopDiscovery")) >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(env_.sim.state().value(QStringLiteral("notifying")).toBool(), WAIT_MS);
}

void BleLinkTest::name_in_other_capitals_times_out() {
    env_.sim.advertise({{QStringLiteral("name"), QStringLiteral("QUELLARIS")}});
    UsbRig rig;
    QElapsedTimer clock;
    clock.start();
    rig.app().btn_ble_connect->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), QStringLiteral("BLE Connection Timeout."),
                              3 * WAIT_MS);
    // Not before the scan limit: the device was heard all along, just under the wrong name.
    QVERIFY2(clock.elapsed() >= 7900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(count_calls(env_.sim.calls(), QStringLiteral("Device1.Connect")), 0);
    QVERIFY(!link_fields(rig.app()).has_client);
}

void BleLinkTest::each_notification_is_one_line() {
    env_.sim.advertise(SENSOR);
    UsbRig rig;
    QVERIFY(connect_ble(rig));

    QVERIFY(env_.sim.notify("12,15,17,12,15,18"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), QString("12,15,17,12,15,18").split(','), WAIT_MS);
    QVERIFY(env_.sim.notify(" 7, 8,9,10,11,12\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), QString("7,8,9,10,11,12").split(','), WAIT_MS);

    // Two halves of a data line are two ignored lines, not one reading.
    QVERIFY(env_.sim.notify("13,14,15"));
    QVERIFY(env_.sim.notify(",16,17,18\n"));
    QVERIFY(drain_ble_thread(rig.app()));
    QCOMPARE(as_list(rig.reading()), QString("7,8,9,10,11,12").split(','));
}

void BleLinkTest::switch_off_during_recording_loses_the_link() {
    env_.sim.advertise(SENSOR);
    UsbRig rig;
    QVERIFY(connect_ble(rig));
    QVERIFY(env_.sim.notify("1,2,3,4,5,6"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), QString("1,2,3,4,5,6").split(','), WAIT_MS);
    rig.app().btn_record->click();
    QTRY_VERIFY(recording(rig.app()));

    env_.sim.switch_off();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), LOST_TEXT, WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), PLACEHOLDER, WAIT_MS);
    QTRY_COMPARE(rig.app().btn_record->text(), QStringLiteral("RECORD"));
    QVERIFY(!recording(rig.app()));
    QVERIFY(!rig.app().btn_record->isEnabled());
    const LinkFields fields = link_fields(rig.app());
    QVERIFY(!fields.connected);
    QCOMPARE(fields.type, QString());
}

void BleLinkTest::failures_keep_their_fields_data() {
    QTest::addColumn<QVariantMap>("advertisement");
    QTest::addColumn<bool>("powered");
    QTest::addColumn<QString>("error");  // empty: whatever text the stack gives
    QTest::addColumn<bool>("still_connected");
    QTest::addColumn<bool>("keeps_client");

    QVariantMap refusing = SENSOR;
    refusing.insert(QStringLiteral("refuse_connect"), true);
    QVariantMap no_characteristic = SENSOR;
    no_characteristic.insert(QStringLiteral("has_characteristic"), false);
    QVariantMap no_descriptor = SENSOR;
    no_descriptor.insert(QStringLiteral("has_config_descriptor"), false);
    QVariantMap never_resolves = SENSOR;
    never_resolves.insert(QStringLiteral("resolve_services"), false);

    QTest::newRow("adapter off") << SENSOR << false << QStringLiteral("Device is powered off")
                                 << false << false;
    QTest::newRow("connection refused") << refusing << true << QString() << false << true;
    QTest::newRow("services never resolve")
        << never_resolves << true << QStringLiteral("Connection timed out") << false << true;
    QTest::newRow("no characteristic")
        << no_characteristic << true
        << QStringLiteral("The device has no characteristic 64348145-71d6-4293-a6f7-5c3d6559c39b")
        << true << true;
    QTest::newRow("no configuration descriptor")
        << no_descriptor << true
        << QStringLiteral(
               "The characteristic 64348145-71d6-4293-a6f7-5c3d6559c39b has no client "
               "configuration descriptor")
        << true << true;
}

void BleLinkTest::failures_keep_their_fields() {
    QFETCH(QVariantMap, advertisement);
    QFETCH(bool, powered);
    QFETCH(QString, error);
    QFETCH(bool, still_connected);
    QFETCH(bool, keeps_client);
    env_.sim.set_powered(powered);
    env_.sim.advertise(advertisement);
    UsbRig rig;

    rig.app().btn_ble_connect->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.status_text().startsWith(REFUSED_PREFIX), 3 * WAIT_MS);
    const QString reason = rig.status_text().mid(REFUSED_PREFIX.size());
    qInfo("reason given: %s", qPrintable(reason));
    if (error.isEmpty()) {
        QVERIFY2(reason.size() > 3, qPrintable(reason));
    } else {
        QCOMPARE(reason, error);
    }
    QVERIFY(!rig.app().btn_record->isEnabled());
    const LinkFields fields = link_fields(rig.app());
    QCOMPARE(fields.connected, still_connected);
    QCOMPARE(fields.type, still_connected ? QStringLiteral("BLE") : QString());
    QCOMPARE(fields.has_client, keeps_client);
    // An attempt that failed before its link was up holds no connection: a pending connect was
    // cancelled.
    if (!still_connected) {
        QTRY_VERIFY_WITH_TIMEOUT(!env_.sim.state().value(QStringLiteral("connected")).toBool(),
                                 WAIT_MS);
    }

    // The next press ends that half-made link and starts afresh.
    env_.sim.set_powered(true);
    env_.sim.advertise(SENSOR);
    QVERIFY(connect_ble(rig));
}

void BleLinkTest::usb_to_ble_and_back() {
    env_.sim.advertise(SENSOR);
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();

    rig.app().btn_usb_connect->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), rig.connected_message(), WAIT_MS);
    QVERIFY(connect_ble(rig));
    {
        std::lock_guard guard(rig.app().app_lock);
        QVERIFY(!rig.app().serial_obj);  // the USB link's port was closed and let go
    }
    QVERIFY(env_.sim.notify("1,2,3,4,5,6"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), QString("1,2,3,4,5,6").split(','), WAIT_MS);

    StatusHistory history(rig.app());
    rig.app().btn_usb_connect->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), rig.connected_message(), WAIT_MS);
    // The BLE client's disconnect notice arrives after the USB link is up and changes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!env_.sim.state().value(QStringLiteral("connected")).toBool(),
                             WAIT_MS);
    QVERIFY(drain_ble_thread(rig.app()));
    drain_posted(rig.app());
    QVERIFY(!history.texts().contains(LOST_TEXT));
    QCOMPARE(rig.status_text(), rig.connected_message());
    QVERIFY(rig.connected());
    QVERIFY(rig.sim.send_line(QStringLiteral("6,5,4,3,2,1")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), QString("6,5,4,3,2,1").split(','), WAIT_MS);
}

void BleLinkTest::ble_press_replaces_ble_link() {
    env_.sim.advertise(SENSOR);
    UsbRig rig;
    QVERIFY(connect_ble(rig));

    // The sensor stops advertising and the stack forgets it as soon as the link is down, so the
    // new scan keeps looking while the old client's disconnect notice comes in.
    env_.sim.set_timing({{QStringLiteral("temporary_timeout_ms"), 0}});
    env_.sim.set_advertising(false);
    StatusHistory history(rig.app());
    rig.app().btn_ble_connect->click();
    QTRY_VERIFY_WITH_TIMEOUT(!env_.sim.state().value(QStringLiteral("present")).toBool(), WAIT_MS);
    QVERIFY(drain_ble_thread(rig.app()));
    drain_posted(rig.app());
    QCOMPARE(rig.status_text(), SCANNING_TEXT);
    QVERIFY(!history.texts().contains(LOST_TEXT));

    env_.sim.set_advertising(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), CONNECTED_TEXT, WAIT_MS);
    QCOMPARE(count_calls(env_.sim.calls(), QStringLiteral("Device1.Connect")), 2);
}

void BleLinkTest::press_during_scan_discards_its_result() {
    UsbRig rig;
    StatusHistory history(rig.app());
    QElapsedTimer since_first_press;
    since_first_press.start();
    rig.app().btn_ble_connect->click();
    QTRY_VERIFY(env_.sim.state().value(QStringLiteral("discovering")).toBool());
    rig.app().btn_ble_connect->click();
    QVERIFY(drain_ble_thread(rig.app()));

    env_.sim.advertise(SENSOR);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), CONNECTED_TEXT, WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(env_.sim.state().value(QStringLiteral("notifying")).toBool(), WAIT_MS);
    // Only the second scan's find was used, and the first scan's time limit reports nothing.
    QCOMPARE(count_calls(env_.sim.calls(), QStringLiteral("Device1.Connect")), 1);
    // Past the first scan's 8 s limit, which must not report a time-out over the live link.
    QTest::qWait(int(std::max<qint64>(0, 9000 - since_first_press.elapsed())));
    drain_posted(rig.app());
    QCOMPARE(history.texts().count(CONNECTED_TEXT), 1);
    QCOMPARE(rig.status_text(), CONNECTED_TEXT);
}

void BleLinkTest::superseded_attempt_disconnects_its_client() {
    QVariantMap held = SENSOR;
    held.insert(QStringLiteral("resolve_services"), false);
    env_.sim.advertise(held);
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();

    rig.app().btn_ble_connect->click();
    QTRY_VERIFY_WITH_TIMEOUT(env_.sim.state().value(QStringLiteral("connected")).toBool(), WAIT_MS);
    StatusHistory history(rig.app());
    rig.app().btn_usb_connect->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), rig.connected_message(), WAIT_MS);

    // The BLE connection completes only now: the old attempt drops it and says nothing.
    env_.sim.resolve_services();
    QTRY_VERIFY_WITH_TIMEOUT(!env_.sim.state().value(QStringLiteral("connected")).toBool(),
                             WAIT_MS);
    QVERIFY(drain_ble_thread(rig.app()));
    drain_posted(rig.app());
    QCOMPARE(history.texts().last(), rig.connected_message());
    QVERIFY(!history.texts().contains(CONNECTED_TEXT));
    QVERIFY(rig.connected());
    QCOMPARE(count_calls(env_.sim.calls(), QStringLiteral("GattCharacteristic1.StartNotify")), 0);
}

// BlueZ answers a Disconnect only once the link is down and drops every client of the device
// then; a second press must still end with a link that stays up and keeps delivering.
void BleLinkTest::second_press_keeps_the_new_link_data() {
    QTest::addColumn<QString>("second_press");  // when the second press comes
    QTest::addColumn<int>("connect_delay_ms");
    QTest::addColumn<int>("disconnect_delay_ms");
    QTest::newRow("while linked") << "linked" << 0 << 300;
    QTest::newRow("double press from idle") << "250 ms later" << 0 << 300;
    QTest::newRow("while connecting") << "connecting" << 1500 << 300;
    QTest::newRow("while connecting, instant disconnect") << "connecting" << 1500 << 0;
}

void BleLinkTest::second_press_keeps_the_new_link() {
    QFETCH(QString, second_press);
    QFETCH(int, connect_delay_ms);
    QFETCH(int, disconnect_delay_ms);
    env_.sim.set_timing({{QStringLiteral("disconnect_delay_ms"), disconnect_delay_ms}});
    QVariantMap sensor = SENSOR;
    sensor.insert(QStringLiteral("connect_delay_ms"), connect_delay_ms);
    env_.sim.advertise(sensor);
    UsbRig rig;

    if (second_press == QLatin1String("linked")) {
        QVERIFY(connect_ble(rig));
    } else if (second_press == QLatin1String("connecting")) {
        rig.app().btn_ble_connect->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            count_calls(env_.sim.calls(), QStringLiteral("Device1.Connect")) == 1, WAIT_MS);
        QVERIFY(!env_.sim.state().value(QStringLiteral("connected")).toBool());
    } else {
        rig.app().btn_ble_connect->click();
        QTest::qWait(250);
    }
    rig.app().btn_ble_connect->click();
    drain_posted(rig.app());
    QCOMPARE(rig.status_text(), SCANNING_TEXT);
    StatusHistory history(rig.app());

    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), CONNECTED_TEXT, 3 * WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(env_.sim.state().value(QStringLiteral("notifying")).toBool(), WAIT_MS);
    // Fresh values keep reaching the readout, tick after tick, for more than 6 s.
    QElapsedTimer held;
    held.start();
    for (int i = 1; held.elapsed() < 6500; ++i) {
        const QString line = QStringLiteral("%1,2,3,4,5,6").arg(100 + i);
        QVERIFY2(env_.sim.notify(line.toUtf8()), "notifications were turned off");
        QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), line.split(','), WAIT_MS);
    }
    QCOMPARE(rig.status_text(), CONNECTED_TEXT);
    const LinkFields fields = link_fields(rig.app());
    QVERIFY(fields.connected);
    QCOMPARE(fields.type, QStringLiteral("BLE"));
    QVERIFY(env_.sim.state().value(QStringLiteral("connected")).toBool());
    const QStringList texts = history.texts();
    QVERIFY2(!texts.contains(LOST_TEXT), qPrintable(texts.join(" | ")));
    for (const QString& text : texts) QVERIFY2(!text.startsWith(REFUSED_PREFIX), qPrintable(text));
}

QTEST_MAIN(BleLinkTest)
#include "ble_link_test.moc"
