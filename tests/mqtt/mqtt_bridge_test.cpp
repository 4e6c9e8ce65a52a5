#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "logfile/log_file_append.h"
#include "logfile/log_row.h"
#include "mqtt/mosquitto_broker.h"
#include "mqtt/mqtt_subscriber.h"
#include "support/spawned_process.h"

// The real bridge program against a private mosquitto broker: rows that the monitor's own log
// writer appends, recordings that come and go, a bridge that dies, a broker that goes away.
// Every wait has a generous bound; nothing here asserts how fast something happened.
class MqttBridgeTest : public QObject {
    Q_OBJECT

private:
    static constexpr int WAIT_MS = 30000;
    const QString STATE = QStringLiteral("quellaris/kitchen/state");
    const QString AVAILABILITY = QStringLiteral("quellaris/kitchen/availability");

    // Row `index` of a recording that started at 14:25:00 local time on 31 January 2026, one
    // row per second.
    static QDateTime row_time(int index, int start_hour = 14) {
        return QDateTime(QDate(2026, 1, 31), QTime(start_hour, 25, 0)).addSecs(index - 1);
    }

    static PMReading reading(int index) {
        const QString n = QString::number(index);
        return {n, n + "1", n + "2", n + "3", n + "4", n + "5"};
    }

    static void append_row(const QString& path, int index, int start_hour = 14) {
        QVERIFY(
            append_log_row(path, log_row_line(index, row_time(index, start_hour), reading(index)))
                .row_written);
    }

    static QJsonObject json(const ReceivedMessage& message) {
        return QJsonDocument::fromJson(message.payload).object();
    }

    QList<int> state_indexes(const MqttSubscriber& subscriber) const {
        QList<int> indexes;
        for (const ReceivedMessage& message : subscriber.messages_on(STATE)) {
            indexes.append(json(message).value("index").toInt());
        }
        return indexes;
    }

    // The bridge of the current test; cleanup() ends it and checks that it ended well.
    SpawnedProcess* start_bridge(const QStringList& arguments,
                                 const QStringList& environment = {}) {
        bridge_ = std::make_unique<SpawnedProcess>();
        const QString error =
            bridge_->start(QStringLiteral(QUELLARIS_MQTT_EXECUTABLE),
                           QStringList{"--id", "kitchen"} + arguments, environment);
        if (!error.isEmpty()) qWarning() << error;
        return bridge_.get();
    }

    std::unique_ptr<SpawnedProcess> bridge_;

private slots:
    // A bridge that died on its own (a sanitizer's finding ends it) or does not stop cleanly
    // fails the test it ran in.
    void cleanup() {
        if (!bridge_) return;
        const std::unique_ptr<SpawnedProcess> bridge = std::move(bridge_);
        QVERIFY2(bridge->running(), bridge->output().constData());
        ::kill(bridge->pid(), SIGTERM);
        QVERIFY(bridge->wait_for_exit(WAIT_MS));
        QVERIFY(bridge->exited_normally());
        QCOMPARE(bridge->exit_code(), 0);
    }

    void initTestCase() {
        // Rows carry local time; the bridge adds the offset. An offset with half an hour shows
        // that it is the real one (a POSIX rule, so no time zone data is needed).
        QCOMPARE(qgetenv("TZ"), QByteArray("IST-5:30"));
    }

    void rows_reach_the_subscriber_with_discovery_retained() {
        MosquittoBroker broker;
        QCOMPARE(broker.start(), QString());
        QTemporaryDir desktop;
        const QString log = desktop.filePath("pm_log_20260131_142500.txt");
        for (int index = 1; index <= 3; ++index) append_row(log, index);

        MqttSubscriber subscriber;
        QCOMPARE(subscriber.subscribe(broker.port(), "quellaris/#"), QString());
        SpawnedProcess* bridge =
            start_bridge({"--watch", desktop.path(), "--broker", broker.url()});
        QVERIFY(bridge->wait_for_output(
            "connected to 127.0.0.1:" + QByteArray::number(broker.port()), WAIT_MS));

        // Of the rows already there only the newest is published, as the current state.
        QTRY_VERIFY_WITH_TIMEOUT(state_indexes(subscriber).contains(3), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(
            subscriber.last_on(AVAILABILITY).value_or(ReceivedMessage{}).payload,
            QByteArray("online"), WAIT_MS);

        // Each row is published once the one before it was: rows that pile up are a backlog.
        append_row(log, 4);
        QTRY_COMPARE_WITH_TIMEOUT(state_indexes(subscriber), (QList<int>{3, 4}), WAIT_MS);
        QVERIFY(append_log_row(log, log_row_line(5, row_time(5), {"7", "-", "n/a", "0", "12", "-"}))
                    .row_written);
        QTRY_COMPARE_WITH_TIMEOUT(state_indexes(subscriber), (QList<int>{3, 4, 5}), WAIT_MS);

        const QList<ReceivedMessage> states = subscriber.messages_on(STATE);
        const QJsonObject four = json(states[1]);
        QCOMPARE(four.value("time").toString(), QString("2026-01-31T14:25:03+05:30"));
        QCOMPARE(four.value("std").toObject().value("pm1_0").toDouble(), 4.0);
        QCOMPARE(four.value("std").toObject().value("pm2_5").toDouble(), 41.0);
        QCOMPARE(four.value("std").toObject().value("pm10").toDouble(), 42.0);
        QCOMPARE(four.value("atm").toObject().value("pm1_0").toDouble(), 43.0);
        QCOMPARE(four.value("atm").toObject().value("pm2_5").toDouble(), 44.0);
        QCOMPARE(four.value("atm").toObject().value("pm10").toDouble(), 45.0);
        const QJsonObject five = json(states[2]);
        QCOMPARE(five.value("time").toString(), QString("2026-01-31T14:25:04+05:30"));
        QCOMPARE(five.value("std").toObject().value("pm1_0").toDouble(), 7.0);
        QVERIFY(five.value("std").toObject().value("pm2_5").isNull());
        QVERIFY(five.value("std").toObject().value("pm10").isNull());
        QCOMPARE(five.value("atm").toObject().value("pm1_0").toDouble(), 0.0);
        QCOMPARE(five.value("atm").toObject().value("pm2_5").toDouble(), 12.0);
        QVERIFY(five.value("atm").toObject().value("pm10").isNull());

        // A subscriber that comes later gets the discovery configs and the state as retained.
        MqttSubscriber late;
        QCOMPARE(late.subscribe(broker.port(), "#"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(late.messages().size(), 8, WAIT_MS);
        int configs = 0;
        for (const ReceivedMessage& message : late.messages()) {
            QVERIFY2(message.retained, qPrintable(message.topic));
            if (message.topic.startsWith("homeassistant/sensor/quellaris_kitchen/")) {
                QVERIFY(message.topic.endsWith("/config"));
                QCOMPARE(json(message).value("state_topic").toString(), STATE);
                ++configs;
            }
        }
        QCOMPARE(configs, 6);
        QCOMPARE(json(*late.last_on(STATE)).value("index").toInt(), 5);
    }

    void new_recordings_and_a_vanishing_folder_are_followed() {
        MosquittoBroker broker;
        QCOMPARE(broker.start(), QString());
        QTemporaryDir home;
        const QString desktop = home.filePath("Desktop");
        MqttSubscriber subscriber;
        QCOMPARE(subscriber.subscribe(broker.port(), STATE), QString());

        // The default folder is not there yet: said once, and waited for.
        SpawnedProcess* bridge = start_bridge({"--broker", broker.url()}, {"HOME=" + home.path()});
        QVERIFY(bridge->wait_for_output(
            "folder " + desktop.toLocal8Bit() + " does not exist: waiting for it", WAIT_MS));
        QVERIFY(bridge->wait_for_output("connected to", WAIT_MS));
        QVERIFY(QDir().mkpath(desktop));
        // An empty folder: the first recording is followed from its first row.
        const QString first = desktop + "/pm_log_20260131_142500.txt";
        append_row(first, 1);
        QVERIFY(bridge->wait_for_output("following " + first.toLocal8Bit(), WAIT_MS));
        QTRY_COMPARE_WITH_TIMEOUT(state_indexes(subscriber), (QList<int>{1}), WAIT_MS);
        append_row(first, 2);
        QTRY_COMPARE_WITH_TIMEOUT(state_indexes(subscriber), (QList<int>{1, 2}), WAIT_MS);

        // A new recording takes over as soon as it starts.
        const QString second = desktop + "/pm_log_20260131_152500.txt";
        append_row(second, 1, 15);
        QTRY_COMPARE_WITH_TIMEOUT(state_indexes(subscriber), (QList<int>{1, 2, 1}), WAIT_MS);
        QCOMPARE(json(subscriber.messages_on(STATE).last()).value("time").toString(),
                 QString("2026-01-31T15:25:00+05:30"));
        append_row(first, 3);  // the old recording is no longer followed
        append_row(second, 2, 15);
        QTRY_COMPARE_WITH_TIMEOUT(state_indexes(subscriber), (QList<int>{1, 2, 1, 2}), WAIT_MS);

        // The folder goes away: said once, then waited for.
        QVERIFY(QDir(desktop).removeRecursively());
        QVERIFY(bridge->wait_for_output("folder " + desktop.toLocal8Bit() + " is gone", WAIT_MS));
        QCOMPARE(bridge->output().count("does not exist"), 1);
        QVERIFY(QDir().mkpath(desktop));
        append_row(desktop + "/pm_log_20260131_162500.txt", 1, 16);
        QTRY_COMPARE_WITH_TIMEOUT(state_indexes(subscriber).size(), 5, WAIT_MS);
        QCOMPARE(json(subscriber.messages_on(STATE).last()).value("time").toString(),
                 QString("2026-01-31T16:25:00+05:30"));
        QCOMPARE(bridge->output().count("is gone"), 1);
    }

    void availability_turns_offline_data() {
        QTest::addColumn<int>("signal_number");
        QTest::addColumn<bool>("clean_exit");
        QTest::newRow("killed: last will") << int(SIGKILL) << false;
        QTest::newRow("stopped: says offline itself") << int(SIGTERM) << true;
    }

    void availability_turns_offline() {
        QFETCH(int, signal_number);
        QFETCH(bool, clean_exit);
        MosquittoBroker broker;
        QCOMPARE(broker.start(), QString());
        QTemporaryDir desktop;
        MqttSubscriber subscriber;
        QCOMPARE(subscriber.subscribe(broker.port(), AVAILABILITY), QString());
        SpawnedProcess* bridge =
            start_bridge({"--watch", desktop.path(), "--broker", broker.url()});
        QTRY_COMPARE_WITH_TIMEOUT(
            subscriber.last_on(AVAILABILITY).value_or(ReceivedMessage{}).payload,
            QByteArray("online"), WAIT_MS);

        ::kill(bridge->pid(), signal_number);
        QVERIFY(bridge->wait_for_exit(WAIT_MS));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.last_on(AVAILABILITY)->payload, QByteArray("offline"),
                                  WAIT_MS);
        QCOMPARE(bridge->exited_normally(), clean_exit);
        if (clean_exit) QCOMPARE(bridge->exit_code(), 0);
        bridge_.reset();
    }

    // While the broker is away rows keep coming; after it is back only the newest is published.
    void broker_outage_publishes_only_the_newest_row() {
        MosquittoBroker broker;
        QCOMPARE(broker.start(), QString());
        QTemporaryDir desktop;
        const QString log = desktop.filePath("pm_log_20260131_142500.txt");
        append_row(log, 1);
        MqttSubscriber subscriber;
        QCOMPARE(subscriber.subscribe(broker.port(), STATE), QString());
        SpawnedProcess* bridge =
            start_bridge({"--watch", desktop.path(), "--broker", broker.url()});
        append_row(log, 2);
        QTRY_VERIFY_WITH_TIMEOUT(state_indexes(subscriber).contains(2), WAIT_MS);

        broker.stop();
        QVERIFY(bridge->wait_for_output("connection lost: ", WAIT_MS));
        for (int index = 3; index <= 8; ++index) append_row(log, index);
        // A line that is no row: once the bridge says it skipped it, it has read the rows before.
        QFile file(log);
        QVERIFY(file.open(QIODevice::Append));
        file.write("not a row\n");
        file.close();
        QVERIFY(bridge->wait_for_output("skipped 1 unreadable row(s)", WAIT_MS));

        QCOMPARE(broker.restart(), QString());
        QVERIFY(subscriber.wait_for_subscriptions(2, WAIT_MS));
        QVERIFY(bridge->wait_for_output("connected to", WAIT_MS));
        QTRY_VERIFY_WITH_TIMEOUT(state_indexes(subscriber).contains(8), WAIT_MS);
        append_row(log, 9);
        QTRY_VERIFY_WITH_TIMEOUT(state_indexes(subscriber).contains(9), WAIT_MS);

        // Rows 3 to 7 came and went while the broker was away: none of them is ever sent.
        const QList<int> indexes = state_indexes(subscriber);
        for (int index = 3; index <= 7; ++index)
            QVERIFY2(!indexes.contains(index), qPrintable(QString::number(index)));
        QCOMPARE(indexes.count(8), 1);
        QCOMPARE(bridge->output().count("connection lost: "), 1);
    }

    void password_login_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password from the environment")
            << QStringList{} << QStringList{"QUELLARIS_MQTT_PASSWORD=kitchen-secret"} << true;
        QTest::newRow("right password from a file")
            << QStringList{"--password-file", "PASSWORD_FILE"} << QStringList{} << true;
        QTest::newRow("wrong password")
            << QStringList{} << QStringList{"QUELLARIS_MQTT_PASSWORD=wrong"} << false;
    }

    void password_login() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(bool, accepted);
        MosquittoBroker broker;
        QCOMPARE(broker.add_login("kitchen", "kitchen-secret"), QString());
        QCOMPARE(broker.add_login("reader", "reader-secret"), QString());
        QCOMPARE(broker.start({"password_file " + broker.file_path("passwords")}), QString());
        const QString password_file = broker.file_path("bridge-password");
        QFile file(password_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kitchen-secret\n");
        file.close();
        arguments.replaceInStrings("PASSWORD_FILE", password_file);

        MqttSubscriber subscriber;
        QCOMPARE(subscriber.subscribe(broker.port(), AVAILABILITY, "reader", "reader-secret"),
                 QString());
        QTemporaryDir desktop;
        SpawnedProcess* bridge = start_bridge(
            QStringList{"--watch", desktop.path(), "--broker", broker.url(), "--user", "kitchen"} +
                arguments,
            environment);
        if (accepted) {
            QVERIFY(bridge->wait_for_output("connected to", WAIT_MS));
            QTRY_COMPARE_WITH_TIMEOUT(
                subscriber.last_on(AVAILABILITY).value_or(ReceivedMessage{}).payload,
                QByteArray("online"), WAIT_MS);
        } else {
            QVERIFY(bridge->wait_for_output("login refused", WAIT_MS));
            // Tried again (the broker refuses each attempt), and said once.
            QTRY_VERIFY_WITH_TIMEOUT(broker.log().count("not authorised") >= 2, WAIT_MS);
            QVERIFY(bridge->running());
            QCOMPARE(bridge->output().count("login refused"), 1);
            QVERIFY(!bridge->output().contains("connected to"));
        }
        QVERIFY(!bridge->output().contains("secret"));
    }

    void tls_data() {
        QTest::addColumn<QString>("server_name");  // the name in the broker's certificate
        QTest::addColumn<bool>("with_cafile");
        QTest::addColumn<QByteArray>("outcome");
        QTest::newRow("right CA and host")
            << "IP:127.0.0.1" << true << QByteArray("connected to 127.0.0.1:");
        QTest::newRow("wrong host name")
            << "DNS:broker.invalid" << true << QByteArray("connection lost: ");
        QTest::newRow("CA not in the system store")
            << "IP:127.0.0.1" << false << QByteArray("connection lost: ");
    }

    void tls() {
        QFETCH(QString, server_name);
        QFETCH(bool, with_cafile);
        QFETCH(QByteArray, outcome);
        MosquittoBroker broker;
        const QString folder = broker.folder();
        const QString ca_key = folder + "/ca.key", ca = folder + "/ca.pem";
        const QString key = folder + "/server.key", request = folder + "/server.csr",
                      certificate = folder + "/server.pem", extensions = folder + "/ext.cnf";
        QFile ext(extensions);
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=" + server_name.toUtf8() + "\n");
        ext.close();
        const QList<QStringList> steps{
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
             "-days", "2", "-subj", "/CN=Quellaris test CA"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request, "-subj",
             "/CN=broker"},
            {"x509", "-req", "-in", request, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out",
             certificate, "-days", "2", "-extfile", extensions},
        };
        for (const QStringList& step : steps) {
            SpawnedProcess openssl;
            QCOMPARE(openssl.start("openssl", step, {}, SpawnedProcess::Capture::StandardError),
                     QString());
            QVERIFY(openssl.wait_for_exit(WAIT_MS));
            QVERIFY2(openssl.exit_code() == 0, openssl.output().constData());
        }
        const quint16 tls_port = MosquittoBroker::free_port();
        QCOMPARE(broker.start({QString("listener %1 127.0.0.1").arg(tls_port), "cafile " + ca,
                               "certfile " + certificate, "keyfile " + key}),
                 QString());

        QTemporaryDir desktop;
        QStringList arguments{"--watch", desktop.path(), "--broker",
                              QString("mqtts://127.0.0.1:%1").arg(tls_port)};
        if (with_cafile) arguments += QStringList{"--cafile", ca};
        SpawnedProcess* bridge = start_bridge(arguments);
        QVERIFY2(bridge->wait_for_output(outcome, WAIT_MS), bridge->output().constData());
        if (outcome.startsWith("connection lost")) {
            QVERIFY2(bridge->output().contains("certificate verify failed"),
                     bridge->output().constData());
            QVERIFY(!bridge->output().contains("connected to"));
        }
    }
};

QTEST_GUILESS_MAIN(MqttBridgeTest)
#include "mqtt_bridge_test.moc"
