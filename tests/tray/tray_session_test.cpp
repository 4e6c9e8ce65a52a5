// quellaris-tray in a desktop session of its own: what dunst shows (texts, urgency, app name,
// one notification per kind replaced rather than stacked), a second start, no tray and no
// notification server at first.
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "logfile/log_row.h"
#include "support/desktop/desktop_session.h"
#include "support/spawned_process.h"

namespace {

constexpr int WAIT_MS = 30000;

// Nine hours of rows a minute apart at PM2.5 60 µg/m³ (PM1.0 alternating, so the sensor is not
// stuck), up to a few seconds ago: the NowCast is 60.0, AQI 154, Unhealthy.
void write_bad_recording(const QString& folder) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = now.addSecs(-9 * 3600);
    QFile file(QDir(folder).filePath(log_file_name(start)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray text = log_header_line();
    int index = 1;
    for (QDateTime at = start; at < now.addSecs(-5); at = at.addSecs(60), ++index) {
        const QString pm1 = QString::number(1 + index % 2);
        text += log_row_line(index, at,
                             {pm1, QStringLiteral("60"), QStringLiteral("70"), pm1,
                              QStringLiteral("60"), QStringLiteral("70")});
    }
    QVERIFY(file.write(text) == text.size());
}

}  // namespace

class TraySessionTest : public QObject {
    Q_OBJECT
private:
    // Each test has a home and a session of its own.
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<DesktopSession> session_;

    QStringList tray_environment() const {
        return session_->environment() + QStringList{QStringLiteral("HOME=") + home_->path(),
                                                     QStringLiteral("XDG_CONFIG_HOME=") +
                                                         home_->filePath(QStringLiteral("config"))};
    }
    QString recordings() const { return home_->filePath(QStringLiteral("Desktop")); }

    bool start_tray(SpawnedProcess& tray) {
        const QString error = tray.start(QStringLiteral(QUELLARIS_TRAY_EXECUTABLE), {recordings()},
                                         tray_environment());
        return error.isEmpty() && tray.wait_for_output("following ", WAIT_MS);
    }

    void verify_bad_air(const QJsonObject& shown) {
        QCOMPARE(shown.value("appname").toString(), QStringLiteral("Quellaris"));
        QCOMPARE(shown.value("summary").toString(), QStringLiteral("Air quality: Unhealthy"));
        QVERIFY2(shown.value("body").toString().startsWith(
                     QStringLiteral("PM2.5 NowCast 60.0 µg/m³ (AQI 154) since ")),
                 qPrintable(shown.value("body").toString()));
        QCOMPARE(shown.value("urgency").toString(), QStringLiteral("CRITICAL"));
    }

private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        session_ = std::make_unique<DesktopSession>();
        QVERIFY(home_->isValid());
        QVERIFY(QDir(home_->path()).mkpath(QStringLiteral("Desktop")));
        write_bad_recording(recordings());
        const QString error = session_->start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanup() {
        session_.reset();
        home_.reset();
    }

    // In a tray, bad air at start is told once; a second start shows the status, and a third
    // replaces that notification instead of adding one.
    void told_in_a_tray_and_a_second_start() {
        QString error = session_->start_notification_server();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = session_->start_tray();
        QVERIFY2(error.isEmpty(), qPrintable(error));

        SpawnedProcess tray;
        QVERIFY(start_tray(tray));
        QVERIFY(!tray.output().contains("No system tray"));
        QVERIFY(DesktopSession::wait_until([&] { return session_->displayed_notifications() == 1; },
                                           WAIT_MS));

        for (int start = 0; start < 2; ++start) {
            SpawnedProcess second;
            QCOMPARE(second.start(QStringLiteral(QUELLARIS_TRAY_EXECUTABLE), {recordings()},
                                  tray_environment()),
                     QString());
            QVERIFY(second.wait_for_exit(WAIT_MS));
            QVERIFY(second.exited_normally());
            QCOMPARE(second.exit_code(), 0);
            QVERIFY(DesktopSession::wait_until(
                [&] { return session_->displayed_notifications() == 2; }, WAIT_MS));
        }

        const QJsonArray shown = session_->shown_notifications();
        QCOMPARE(shown.size(), 2);
        // Newest first: the status, then the bad air.
        const QJsonObject status = shown.at(0).toObject();
        QCOMPARE(status.value("summary").toString(), QStringLiteral("Quellaris air quality"));
        QVERIFY(status.value("body").toString().contains(
            QStringLiteral("PM2.5 NowCast 60.0 µg/m³, AQI 154, Unhealthy.")));
        QCOMPARE(status.value("urgency").toString(), QStringLiteral("NORMAL"));
        verify_bad_air(shown.at(1).toObject());
        QVERIFY(tray.running());
    }

    // Without a tray the program runs on with notifications; without a server it says so once
    // and tells what waited once a server is there.
    void without_a_tray_or_a_server_at_first() {
        SpawnedProcess tray;
        QVERIFY(start_tray(tray));
        QVERIFY(tray.output().contains("No system tray found"));
        QVERIFY(tray.wait_for_output("No notification server answers", WAIT_MS));

        const QString error = session_->start_notification_server();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(tray.wait_for_output("The notification server answers again.", WAIT_MS));
        QVERIFY(DesktopSession::wait_until([&] { return session_->displayed_notifications() == 1; },
                                           WAIT_MS));
        const QJsonArray shown = session_->shown_notifications();
        QCOMPARE(shown.size(), 1);
        verify_bad_air(shown.at(0).toObject());
        QCOMPARE(tray.output().count("No notification server answers"), 1);
        QCOMPARE(tray.output().count("No system tray found"), 1);
        QVERIFY(tray.running());
    }
};

QTEST_GUILESS_MAIN(TraySessionTest)
#include "tray_session_test.moc"
