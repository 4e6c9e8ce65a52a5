#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QSet>
#include <QTest>

#include "support/serial/usb_rig.h"

namespace {

constexpr int WAIT_MS = 8000;  // generous: a readout tick is 2 s, the read time-out 1 s

const QString SCANNING_TEXT = QStringLiteral("Scanning USB Ports for hardware controller...");
const QString LOST_TEXT = QStringLiteral("Device connection lost.");
const QString DENIED_PREFIX = QStringLiteral("USB Port Access Denied: ");

QStringList as_list(const PMReading& reading) { return {reading.begin(), reading.end()}; }

QStringList values(const QString& csv) { return csv.split(QLatin1Char(',')); }

const QStringList PLACEHOLDER = as_list(placeholder_reading());

// Presses "CONNECT VIA USB" and waits for the link to come up.
bool connect_usb(UsbRig& rig) {
    rig.app().btn_usb_connect->click();
    const bool shown =
        QTest::qWaitFor([&rig] { return rig.status_text() == rig.connected_message(); }, WAIT_MS);
    if (!shown) qWarning("no link; the status says '%s'", qPrintable(rig.status_text()));
    return shown && rig.connected();
}

QStringList log_rows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList rows =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!rows.isEmpty()) rows.removeFirst();  // header
    return rows;
}

}  // namespace

class UsbLinkTest : public QObject {
    Q_OBJECT
private slots:
    void device_lines_reach_the_reading();
    void ignored_lines_leave_the_reading();
    void missing_bridge_is_reported_data();
    void missing_bridge_is_reported();
    void port_held_elsewhere_is_denied();
    void unplug_during_recording_stops_it();
    void new_press_reopens_the_same_device();
    void rapid_presses_end_in_one_link();
    void shutdown_releases_the_port();
};

// Framing and decoding through the real port: each step's bytes, then the reading they give.
void UsbLinkTest::device_lines_reach_the_reading() {
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();
    QVERIFY(connect_usb(rig));
    QTRY_VERIFY_WITH_TIMEOUT(rig.app().btn_record->isEnabled(), WAIT_MS);

    struct Step {
        const char* what;
        QStringList commands;
        QString expected;
    };
    const QList<Step> steps = {
        {"line feed", {"send 1 0 lf 11,12,13,14,15,16"}, "11,12,13,14,15,16"},
        {"carriage return and line feed, spaces",
         {"send 1 0 crlf 21, 22 ,23,24,25,26 "},
         "21,22,23,24,25,26"},
        {"invalid UTF-8 dropped",
         {"hex ff 33 31 2c 33 32 2c 33 33 2c 33 34 2c 33 35 c0 2c 33 36 fe 0a"},
         "31,32,33,34,35,36"},
        {"partial line handed over after a second of silence",
         {"send 1 0 none 41,42,43,44,45,46"},
         "41,42,43,44,45,46"},
        // Without a cap the line feed would end one 8 KiB line that parses as nothing.
        {"endless line cut at 4096 bytes",
         {"fill 8192 7", "send 1 0 lf 51,52,53,54,55,56"},
         "51,52,53,54,55,56"},
    };
    for (const Step& step : steps) {
        for (const QString& command : step.commands) {
            QVERIFY2(rig.sim.run(command), qPrintable(rig.sim.last_error()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(as_list(rig.reading()), values(step.expected), WAIT_MS);
        if (&step == &steps.first()) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), values(step.expected), WAIT_MS);
        }
    }
    QCOMPARE(rig.finish(), qint64(0));
}

// The reader handles one line per pass and pauses 50 ms after it, so an ignored line that did
// change the reading would stay visible for a while; the test watches every value until the
// closing line (a partial one, handed over last) arrives.
void UsbLinkTest::ignored_lines_leave_the_reading() {
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();
    QVERIFY(connect_usb(rig));
    QVERIFY(rig.sim.send_line("61,62,63,64,65,66"));
    QTRY_COMPARE_WITH_TIMEOUT(as_list(rig.reading()), values("61,62,63,64,65,66"), WAIT_MS);

    for (const char* command : {
             "send 1 0 lf mode: 1,2,3,4,5,6",
             "send 1 0 crlf ERROR 1,2,3,4,5,6",
             "send 1 0 lf 7,7,drv: 7,7,7,7",
             "send 1 0 lf 1,2,3",
             "send 1 0 lf 1,2,,4,5,6",
             "send 1 0 lf 1,2,3,4,5,6,",
             "send 1 0 lf",
             "garbage 64",
             "send 1 0 lf",
             "send 1 0 none 71,72,73,74,75,76",
         }) {
        QVERIFY2(rig.sim.run(command), qPrintable(rig.sim.last_error()));
    }
    const QStringList last = values("71,72,73,74,75,76");
    QSet<QStringList> seen;
    QElapsedTimer waited;
    waited.start();
    while (as_list(rig.reading()) != last && waited.elapsed() < WAIT_MS) {
        seen.insert(as_list(rig.reading()));
        QTest::qWait(5);
    }
    QCOMPARE(as_list(rig.reading()), last);
    QCOMPARE(seen, QSet<QStringList>{values("61,62,63,64,65,66")});
    QCOMPARE(rig.finish(), qint64(0));
}

void UsbLinkTest::missing_bridge_is_reported_data() {
    QTest::addColumn<bool>("any_port");
    QTest::newRow("no serial ports at all") << false;
    QTest::newRow("only ports of other makers") << true;
}

void UsbLinkTest::missing_bridge_is_reported() {
    QFETCH(bool, any_port);
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    if (any_port) rig.list_no_bridge();
    rig.app().btn_usb_connect->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), QString("USB Controller not detected."), WAIT_MS);
    QVERIFY(!rig.app().btn_record->isEnabled());
    QVERIFY(!rig.connected());
    QCOMPARE(rig.finish(), qint64(0));
}

void UsbLinkTest::port_held_elsewhere_is_denied() {
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();
    {
        QSerialPort other;
        other.setPortName(rig.sim.device_path());
        QVERIFY(other.open(QIODevice::ReadOnly));
        rig.app().btn_usb_connect->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.status_text().startsWith(DENIED_PREFIX), WAIT_MS);
        QVERIFY2(rig.status_text().size() > DENIED_PREFIX.size(), "the error's text is missing");
        QVERIFY(!rig.app().btn_record->isEnabled());
        QVERIFY(!rig.connected());
    }
    // Once the other opener is gone, the next press connects as usual.
    QVERIFY(connect_usb(rig));
    QCOMPARE(rig.finish(), qint64(0));
}

void UsbLinkTest::unplug_during_recording_stops_it() {
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();
    QVERIFY(connect_usb(rig));
    QVERIFY(rig.sim.send_line("11,12,13,14,15,16"));
    QTRY_COMPARE_WITH_TIMEOUT(as_list(rig.reading()), values("11,12,13,14,15,16"), WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app().btn_record->isEnabled(), WAIT_MS);
    rig.app().btn_record->click();
    QString log_path;
    {
        std::lock_guard guard(rig.app().app_lock);
        QVERIFY(rig.app().is_recording);
        log_path = rig.app().current_log_filename;
    }
    QTRY_VERIFY_WITH_TIMEOUT(log_rows(log_path).size() >= 2, WAIT_MS);

    QElapsedTimer since_unplug;
    since_unplug.start();
    QVERIFY(rig.sim.unplug());
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), LOST_TEXT, WAIT_MS);
    qInfo("unplug noticed after %lld ms", static_cast<long long>(since_unplug.elapsed()));
    {
        std::lock_guard guard(rig.app().app_lock);
        QVERIFY(!rig.app().is_recording);
        QVERIFY(!rig.app().is_connected);
        QVERIFY(rig.app().connection_type.isEmpty());
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.app().btn_record->text(), QString("RECORD"), WAIT_MS);
    QVERIFY(!rig.app().btn_record->isEnabled());
    QCOMPARE(rig.app().record_button_background, QString("#333333"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.cells(), PLACEHOLDER, WAIT_MS);

    const QStringList rows = log_rows(log_path);
    QVERIFY(rows.size() >= 2);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList fields = rows[i].trimmed().split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields.first(), QString::number(i + 1));
        if (fields.last() != QLatin1String("-"))
            QCOMPARE(fields.mid(3), values("11,12,13,14,15,16"));
    }
    QCOMPARE(rig.finish(), qint64(0));
}

// The old reader is in the middle of a line (a partial one) when the press ends its link: the
// same device opens again at once, nothing reports a lost link and the gap shows "-" only.
void UsbLinkTest::new_press_reopens_the_same_device() {
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();
    QVERIFY(connect_usb(rig));
    QVERIFY(rig.sim.send_line("81,82,83,84,85,86"));
    QTRY_COMPARE_WITH_TIMEOUT(as_list(rig.reading()), values("81,82,83,84,85,86"), WAIT_MS);
    QVERIFY(rig.sim.send_line("9,9,9", "none"));
    QTest::qWait(200);  // let the old reader start on the partial line

    StatusHistory history(rig.app());
    QElapsedTimer press;
    press.start();
    rig.app().btn_usb_connect->click();
    qInfo("the press kept the UI thread for %lld ms", static_cast<long long>(press.elapsed()));
    QCOMPARE(as_list(rig.reading()), PLACEHOLDER);
    QVERIFY(!rig.connected());

    QElapsedTimer waited;
    waited.start();
    while (!rig.connected() && waited.elapsed() < WAIT_MS) {
        // Until the new link is up, no line of the old one may change the reading.
        {
            std::lock_guard guard(rig.app().app_lock);
            if (!rig.app().is_connected) QCOMPARE(as_list(rig.app().latest_data), PLACEHOLDER);
        }
        QTest::qWait(5);
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), rig.connected_message(), WAIT_MS);
    QCOMPARE(history.texts(),
             QStringList({rig.connected_message(), SCANNING_TEXT, rig.connected_message()}));

    QVERIFY(rig.sim.send_line("91,92,93,94,95,96"));
    QTRY_COMPARE_WITH_TIMEOUT(as_list(rig.reading()), values("91,92,93,94,95,96"), WAIT_MS);
    QVERIFY(!history.texts().contains(LOST_TEXT));
    QCOMPARE(rig.finish(), qint64(0));
}

void UsbLinkTest::rapid_presses_end_in_one_link() {
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();
    QVERIFY(connect_usb(rig));
    QTest::qWait(300);
    const int descriptors_with_one_link = open_descriptor_count();

    StatusHistory history(rig.app());
    for (int press = 0; press < 25; ++press) {
        rig.app().btn_usb_connect->click();
        if (press % 5 == 0) QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.connected(), WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status_text(), rig.connected_message(), WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(open_descriptor_count(), descriptors_with_one_link, WAIT_MS);
    for (const QString& text : history.texts()) {
        QVERIFY2(text == SCANNING_TEXT || text == rig.connected_message(), qPrintable(text));
    }

    QVERIFY(rig.sim.send_line("1,2,3,4,5,6"));
    QTRY_COMPARE_WITH_TIMEOUT(as_list(rig.reading()), values("1,2,3,4,5,6"), WAIT_MS);
    QCOMPARE(rig.finish(), qint64(0));
}

void UsbLinkTest::shutdown_releases_the_port() {
    UsbRig rig;
    QVERIFY2(rig.sim_started, qPrintable(rig.sim.last_error()));
    rig.list_simulator();
    QVERIFY(connect_usb(rig));

    QPointer<QWidget> window = rig.test->window;
    rig.app().on_close_event();
    QCOMPARE(rig.platform.process->ended_with.load(), 0);
    // The port is closed by the time the shutdown ends the process: another opener gets it.
    QSerialPort other;
    other.setPortName(rig.sim.device_path());
    QVERIFY2(other.open(QIODevice::ReadOnly), qPrintable(other.errorString()));
    other.close();

    QTRY_VERIFY(window.isNull());
    rig.test->window = nullptr;
    QCOMPARE(rig.finish(), qint64(0));
}

QTEST_MAIN(UsbLinkTest)
#include "usb_link_test.moc"
