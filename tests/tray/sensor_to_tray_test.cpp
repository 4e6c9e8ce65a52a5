// Once, the whole way: the sensor simulator on a pseudo-terminal → the monitor recording to
// ~/Desktop → quellaris-tray following that recording → what dunst shows.
//
// The sensor sends PM1.0 95, PM2.5 88, PM10 70 µg/m³: high, and in the wrong order of sizes. The
// wrong order is a sensor problem the tray tells from the rows' values as soon as it rates their
// first minute, so it proves that the values went the whole way within seconds. The air's
// categories come from the NowCast of complete hours, and the recording stopping from two
// minutes without rows; neither would show more of the chain.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "monitor_child.h"
#include "support/desktop/desktop_session.h"
#include "support/serial/sensor_sim_process.h"
#include "support/spawned_process.h"

namespace {

constexpr int WAIT_MS = 120000;
const QString SENSOR_LINE = QStringLiteral("95,88,70,95,88,70");
const QString PROBLEM =
    QStringLiteral("Sensor problem: PM1.0 reads above PM2.5, or PM2.5 above PM10.");

bool any_shown(const QJsonArray& shown, const std::function<bool(const QJsonObject&)>& matches) {
    for (const QJsonValue& entry : shown) {
        if (matches(entry.toObject())) return true;
    }
    return false;
}

}  // namespace

class SensorToTrayTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    DesktopSession session_;
    SensorSimProcess sim_;
    QJsonArray shown_;

    QStringList home_environment() const {
        return {QStringLiteral("HOME=") + home_.path(),
                QStringLiteral("XDG_CONFIG_HOME=") + home_.filePath(QStringLiteral("config"))};
    }

    // The sensor sends a line every 250 ms while `condition` is checked, once a second.
    bool sensor_sends_until(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(WAIT_MS);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            if (!sim_.run(QStringLiteral("send 4 250 lf ") + SENSOR_LINE)) return false;
        }
        return true;
    }

    bool dunst_showed(const std::function<bool(const QJsonObject&)>& matches) {
        return sensor_sends_until([&] {
            shown_ = session_.shown_notifications();
            return any_shown(shown_, matches);
        });
    }

private slots:
    void sensor_values_reach_the_notification() {
        QVERIFY(home_.isValid());
        QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("Desktop")));
        QString error = session_.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = session_.start_notification_server();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(sim_.start(), qPrintable(sim_.last_error()));

        // The tray as the autostart entry starts it: no argument, so it follows ~/Desktop.
        SpawnedProcess tray;
        QCOMPARE(tray.start(QStringLiteral(QUELLARIS_TRAY_EXECUTABLE), {},
                            session_.environment() + home_environment()),
                 QString());
        QVERIFY(tray.wait_for_output("No system tray found", WAIT_MS));

        QProcessEnvironment monitor_environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : session_.environment() + home_environment()) {
            monitor_environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        }
        MonitorChild monitor;
        QVERIFY2(monitor.start(monitor_environment, false), qPrintable(monitor.error()));
        QVERIFY(monitor.command(QStringLiteral("port ") + sim_.device_path()));
        QVERIFY(monitor.command(QStringLiteral("usb")));
        MonitorChild::State state;
        QVERIFY2(sensor_sends_until([&] {
                     return monitor.state(&state) && state.connected && state.link == "SERIAL";
                 }),
                 qPrintable(state.status));
        // The record button is enabled once the connection is shown; a click before is ignored.
        QVERIFY2(sensor_sends_until([&] {
                     return monitor.command(QStringLiteral("record")) && monitor.state(&state) &&
                            state.recording;
                 }),
                 qPrintable(state.status));
        QCOMPARE(QFileInfo(state.file).absolutePath(),
                 QDir(home_.filePath(QStringLiteral("Desktop"))).absolutePath());
        // The tray moves on to the new recording of the folder it follows.
        const QByteArray followed = ("/Desktop/" + QFileInfo(state.file).fileName()).toUtf8();
        QVERIFY(sensor_sends_until([&] { return tray.wait_for_output(followed, 100); }));
        QVERIFY(tray.output().contains("following "));

        QVERIFY2(dunst_showed([](const QJsonObject& shown) {
                     return shown.value("summary").toString() == PROBLEM;
                 }),
                 qPrintable(QJsonDocument(shown_).toJson()));
        for (const QJsonValue& entry : shown_) {
            const QJsonObject shown = entry.toObject();
            if (shown.value("summary").toString() != PROBLEM) continue;
            QCOMPARE(shown.value("appname").toString(), QStringLiteral("Quellaris"));
            QCOMPARE(shown.value("urgency").toString(), QStringLiteral("NORMAL"));
            QVERIFY(shown.value("body").toString().startsWith(QStringLiteral("Since ")));
        }

        // The values themselves: a second start shows the tray's lines, the newest row's among
        // them.
        SpawnedProcess second;
        QCOMPARE(second.start(QStringLiteral(QUELLARIS_TRAY_EXECUTABLE), {},
                              session_.environment() + home_environment()),
                 QString());
        QVERIFY(second.wait_for_exit(WAIT_MS));
        QCOMPARE(second.exit_code(), 0);
        QVERIFY2(dunst_showed([](const QJsonObject& shown) {
                     const QString body = shown.value("body").toString();
                     return shown.value("summary").toString() ==
                                QStringLiteral("Quellaris air quality") &&
                            body.contains(QStringLiteral(": PM1.0 95, PM2.5 88, PM10 70 µg/m³.")) &&
                            body.contains(
                                QStringLiteral("The sensor shows a problem in the last hour."));
                 }),
                 qPrintable(QJsonDocument(shown_).toJson()));

        QVERIFY(tray.running());
        QVERIFY(monitor.state(&state));
        QVERIFY(state.recording);
    }
};

QTEST_GUILESS_MAIN(SensorToTrayTest)
#include "sensor_to_tray_test.moc"
