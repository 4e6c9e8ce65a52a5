#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QtTest>
#include <cmath>

#include "mqtt/connection_event.h"
#include "mqtt/discovery_config.h"
#include "mqtt/interval_estimate.h"
#include "mqtt/state_payload.h"

// What the bridge sends (state JSON, Home Assistant configs) and the small rules around it.
class MqttPayloadTest : public QObject {
    Q_OBJECT

private:
    static LogRecord record(qint64 index, const QDateTime& at,
                            const std::array<std::optional<double>, 6>& values,
                            LogFieldKind not_a_number = LogFieldKind::Missing) {
        LogRecord row;
        row.index = index;
        row.msecs_since_epoch = at.toMSecsSinceEpoch();
        for (std::size_t i = 0; i < 6; ++i) {
            row.kinds[i] = values[i] ? LogFieldKind::Number : not_a_number;
            row.values[i] = values[i].value_or(std::nan(""));
        }
        return row;
    }

    static QJsonObject parsed(const QByteArray& json) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError) qWarning() << error.errorString() << json;
        return document.object();
    }

private slots:
    void state_holds_time_index_and_values() {
        const QDateTime at(QDate(2026, 1, 31), QTime(14, 25, 30), QTimeZone(3600));
        const QJsonObject state =
            parsed(state_payload(record(7, at, {1, 2.5, 3, 4, 5, 1000}), 3600));
        QCOMPARE(state.value("time").toString(), QString("2026-01-31T14:25:30+01:00"));
        QCOMPARE(state.value("index").toInteger(), 7);
        const QJsonObject std_series = state.value("std").toObject();
        QCOMPARE(std_series.value("pm1_0").toDouble(), 1.0);
        QCOMPARE(std_series.value("pm2_5").toDouble(), 2.5);
        QCOMPARE(std_series.value("pm10").toDouble(), 3.0);
        const QJsonObject atm_series = state.value("atm").toObject();
        QCOMPARE(atm_series.value("pm1_0").toDouble(), 4.0);
        QCOMPARE(atm_series.value("pm2_5").toDouble(), 5.0);
        QCOMPARE(atm_series.value("pm10").toDouble(), 1000.0);
    }

    void missing_and_text_values_are_null() {
        const QDateTime at(QDate(2026, 1, 31), QTime(0, 0), QTimeZone(0));
        for (LogFieldKind kind : {LogFieldKind::Missing, LogFieldKind::Text}) {
            const QJsonObject state = parsed(state_payload(
                record(1, at, {std::nullopt, 2, std::nullopt, 0, std::nullopt, 6}, kind), 0));
            QVERIFY(state.value("std").toObject().value("pm1_0").isNull());
            QCOMPARE(state.value("std").toObject().value("pm2_5").toDouble(), 2.0);
            QVERIFY(state.value("std").toObject().value("pm10").isNull());
            QCOMPARE(state.value("atm").toObject().value("pm1_0").toDouble(), 0.0);
            QVERIFY(state.value("atm").toObject().value("pm2_5").isNull());
            QCOMPARE(state.value("time").toString(), QString("2026-01-31T00:00:00+00:00"));
        }
    }

    void time_offsets() {
        const QDateTime at(QDate(2026, 1, 31), QTime(8, 5, 9), QTimeZone(-12600));
        QCOMPARE(parsed(state_payload(record(1, at, {}), -12600)).value("time").toString(),
                 QString("2026-01-31T08:05:09-03:30"));
        QCOMPARE(parsed(state_payload(record(1, at, {}), 19800)).value("time").toString(),
                 QString("2026-01-31T17:05:09+05:30"));
    }

    void discovery_configs() {
        const QList<DiscoveryMessage> messages = discovery_messages("kitchen", 13);
        QCOMPARE(messages.size(), 6);
        const QStringList keys{"std_pm1_0", "std_pm2_5", "std_pm10",
                               "atm_pm1_0", "atm_pm2_5", "atm_pm10"};
        const QStringList classes{"pm1", "pm25", "pm10", "pm1", "pm25", "pm10"};
        const QStringList templates{"{{ value_json.std.pm1_0 }}", "{{ value_json.std.pm2_5 }}",
                                    "{{ value_json.std.pm10 }}",  "{{ value_json.atm.pm1_0 }}",
                                    "{{ value_json.atm.pm2_5 }}", "{{ value_json.atm.pm10 }}"};
        QSet<QString> unique_ids;
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(messages[i].topic,
                     "homeassistant/sensor/quellaris_kitchen/" + keys[i] + "/config");
            const QJsonObject config = parsed(messages[i].payload);
            QCOMPARE(config.value("device_class").toString(), classes[i]);
            QCOMPARE(config.value("unit_of_measurement").toString(), QString("µg/m³"));
            QCOMPARE(config.value("state_class").toString(), QString("measurement"));
            QCOMPARE(config.value("state_topic").toString(), QString("quellaris/kitchen/state"));
            QCOMPARE(config.value("value_template").toString(), templates[i]);
            QCOMPARE(config.value("availability_topic").toString(),
                     QString("quellaris/kitchen/availability"));
            QCOMPARE(config.value("expire_after").toInt(), 13);
            const QJsonObject device = config.value("device").toObject();
            QCOMPARE(device.value("identifiers").toArray().first().toString(),
                     QString("quellaris_kitchen"));
            unique_ids.insert(config.value("unique_id").toString());
        }
        QCOMPARE(unique_ids.size(), 6);
        QVERIFY(unique_ids.contains("quellaris_kitchen_atm_pm2_5"));
    }

    void expiry_is_a_few_intervals() {
        QCOMPARE(expire_after_seconds(1), 13);
        QCOMPARE(expire_after_seconds(60), 190);
        QCOMPARE(expire_after_seconds(0), 13);
    }

    void interval_estimate_ignores_jitter() {
        IntervalEstimate estimate;
        QCOMPARE(estimate.add_gap(0, 1000), std::optional<int>(1));
        QCOMPARE(estimate.add_gap(1000, 3000), std::nullopt);  // a 1 s row a second late
        QCOMPARE(estimate.add_gap(3000, 3000), std::nullopt);  // same second
        QCOMPARE(estimate.add_gap(3000, 1000), std::nullopt);  // clock set back
        QCOMPARE(estimate.add_gap(0, 60000), std::optional<int>(60));
        QCOMPARE(estimate.add_gap(0, 70000), std::nullopt);  // within a quarter
        QCOMPARE(estimate.add_gap(0, 10000), std::optional<int>(10));
        QCOMPARE(estimate.seconds(), std::optional<int>(10));
    }

    void one_line_per_connection_change() {
        BrokerAddress broker;
        broker.host = "broker.lan";
        broker.port = 1883;
        ConnectionReport report(broker);
        const QList<std::pair<ConnectionEvent, std::optional<QString>>> steps{
            {{ConnectionChange::Lost, "Connection refused"}, "connection lost: Connection refused"},
            {{ConnectionChange::Lost, "Connection refused"}, std::nullopt},
            {{ConnectionChange::Lost, "No route to host"}, std::nullopt},
            {{ConnectionChange::Connected, {}}, "connected to broker.lan:1883"},
            {{ConnectionChange::Lost, "The connection was lost."},
             "connection lost: The connection was lost."},
            {{ConnectionChange::LoginRefused, {}}, "login refused"},
            {{ConnectionChange::LoginRefused, {}}, std::nullopt},
            {{ConnectionChange::Connected, {}}, "connected to broker.lan:1883"},
        };
        for (const auto& [event, line] : steps) QCOMPARE(report.line_for(event), line);
    }

    void retry_delay_doubles_up_to_a_minute() {
        QList<int> delays{1};
        while (delays.size() < 9) delays.append(next_retry_delay_seconds(delays.last()));
        QCOMPARE(delays, (QList<int>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    }
};

QTEST_GUILESS_MAIN(MqttPayloadTest)
#include "mqtt_payload_test.moc"
