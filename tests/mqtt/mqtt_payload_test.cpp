/*
 * Parses what the MQTT side would send back from JSON and compares it field by field, so the
 * checks hold for the content rather than for key order or spacing. State checks run from a
 * hand-made row through the payload writer and back through the parser; discovery checks compare a
 * list of messages with a table in the same order. The remaining checks call the expiry,
 * connection report and retry rules directly, without JSON. Each test builds its own input and the
 * class holds no state, so the tests can run alone or in a different order.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <cmath>

#include "mqtt/connection_event.h"
#include "mqtt/discovery_config.h"
#include "mqtt/state_payload.h"

// What the bridge sends (state JSON, Home Assistant configs) and the small rules around it.
class MqttPayloadTest : public QObject {
    Q_OBJECT

private:
    // Builds a row from six values in column order: PM1.0, PM2.5 and PM10 of std, then the same
    // three of atm. One kind is given to all the empty values, so a row can't mix Missing and
    // Text.
    static LogRecord record(qint64 index, const QDateTime& at,
                            const std::array<std::optional<double>, 6>& values,
                            LogFieldKind not_a_number = LogFieldKind::Missing) {
        LogRecord row;
        row.index = index;
        row.msecs_since_epoch = at.toMSecsSinceEpoch();
        for (std::size_t i = 0; i < 6; ++i) {
            // Kind and value are set as a pair: 2 becomes Number with 2, while an empty value
            // becomes not_a_number with NaN, so that no plausible figure sits behind a kind that
            // says there is none.
            row.kinds[i] = values[i] ? LogFieldKind::Number : not_a_number;
            row.values[i] = values[i].value_or(std::nan(""));
        }
        return row;
    }

    // Doesn't fail the test itself: text that can't be parsed is logged and gives an empty object,
    // and so does JSON that isn't an object. The caller's comparisons then meet missing keys.
    static QJsonObject parsed(const QByteArray& json) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError) qWarning() << error.errorString() << json;
        return document.object();
    }

private slots:
    void state_holds_time_index_and_values() {
        const QDateTime at(QDate(2026, 1, 31), QTime(14, 25, 30), QTimeZone(3600));
        // The six values differ from one another, so a swapped column or a mix-up of std and atm
        // shows in the comparisons below.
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
        // Both kinds without a number must give the same JSON, so the same row is sent once with
        // each.
        for (LogFieldKind kind : {LogFieldKind::Missing, LogFieldKind::Text}) {
            const QJsonObject state = parsed(state_payload(
                record(1, at, {std::nullopt, 2, std::nullopt, 0, std::nullopt, 6}, kind), 0));
            // A key that is left out reads as undefined, for which isNull() is false, so this asks
            // for the key to be there with an explicit null.
            QVERIFY(state.value("std").toObject().value("pm1_0").isNull());
            QCOMPARE(state.value("std").toObject().value("pm2_5").toDouble(), 2.0);
            QVERIFY(state.value("std").toObject().value("pm10").isNull());
            QCOMPARE(state.value("atm").toObject().value("pm1_0").toDouble(), 0.0);
            QVERIFY(state.value("atm").toObject().value("pm2_5").isNull());
            QCOMPARE(state.value("time").toString(), QString("2026-01-31T00:00:00+00:00"));
        }
    }

    void time_offsets() {
        // 08:05:09 at -03:30 (-12600 s) is 11:35:09 UTC, which at +05:30 (19800 s) is 17:05:09.
        // The same instant is written with both offsets, covering a negative one and the half
        // hours. The empty braces give a row with no values, as only the time matters here.
        const QDateTime at(QDate(2026, 1, 31), QTime(8, 5, 9), QTimeZone(-12600));
        QCOMPARE(parsed(state_payload(record(1, at, {}), -12600)).value("time").toString(),
                 QString("2026-01-31T08:05:09-03:30"));
        QCOMPARE(parsed(state_payload(record(1, at, {}), 19800)).value("time").toString(),
                 QString("2026-01-31T17:05:09+05:30"));
    }

    void discovery_configs() {
        // 1-s rows: the entities read the air_quality topic, which comes once a minute.
        const QList<DiscoveryMessage> messages = discovery_messages("kitchen", 1);
        // What differs from one entity to the next. A concentration carries a unit and a state
        // class; enabled is whether the entity is on by default.
        struct Expected {
            QString topic_key;  // component/key
            QString device_class;
            QString value_template;
            bool concentration;
            bool enabled;
        };
        // The order matters: messages are compared by position, and positions 9 and 10 are picked
        // out again after the loop.
        const QList<Expected> expected{
            {"sensor/std_pm1_0", "pm1", "{{ value_json.std.pm1_0 }}", true, false},
            {"sensor/std_pm2_5", "pm25", "{{ value_json.std.pm2_5 }}", true, false},
            {"sensor/std_pm10", "pm10", "{{ value_json.std.pm10 }}", true, false},
            {"sensor/atm_pm1_0", "pm1", "{{ value_json.atm.pm1_0 }}", true, true},
            {"sensor/atm_pm2_5", "pm25", "{{ value_json.atm.pm2_5 }}", true, true},
            {"sensor/atm_pm10", "pm10", "{{ value_json.atm.pm10 }}", true, true},
            {"sensor/nowcast_pm2_5", "pm25", "{{ value_json.nowcast_pm2_5 }}", true, true},
            {"sensor/nowcast_pm10", "pm10", "{{ value_json.nowcast_pm10 }}", true, true},
            {"sensor/aqi", "aqi", "{{ value_json.aqi }}", false, true},
            {"sensor/aqi_category", "enum", "{{ value_json.category }}", false, true},
            {"binary_sensor/problem", "problem",
             "{{ 'ON' if value_json.health.problem else 'OFF' }}", false, true},
        };
        // QCOMPARE leaves the test on a mismatch, so the indexing below can't run past a shorter
        // list.
        QCOMPARE(messages.size(), expected.size());
        QSet<QString> unique_ids;
        for (int i = 0; i < expected.size(); ++i) {
            const Expected& want = expected[i];
            // "sensor/std_pm1_0" splits into "sensor" and "std_pm1_0", which gives the topic
            // homeassistant/sensor/quellaris_kitchen/std_pm1_0/config.
            const QString component = want.topic_key.section('/', 0, 0);
            const QString key = want.topic_key.section('/', 1);
            QCOMPARE(messages[i].topic,
                     "homeassistant/" + component + "/quellaris_kitchen/" + key + "/config");
            const QJsonObject config = parsed(messages[i].payload);
            QCOMPARE(config.value("unique_id").toString(), "quellaris_kitchen_" + key);
            unique_ids.insert(config.value("unique_id").toString());
            QCOMPARE(config.value("device_class").toString(), want.device_class);
            QCOMPARE(config.value("state_topic").toString(),
                     QString("quellaris/kitchen/air_quality"));
            QCOMPARE(config.value("value_template").toString(), want.value_template);
            QCOMPARE(config.value("availability_topic").toString(),
                     QString("quellaris/kitchen/availability"));
            QCOMPARE(config.value("payload_available").toString(), QString("online"));
            QCOMPARE(config.value("payload_not_available").toString(), QString("offline"));
            // Rows come every second here, yet the expiry is that of 60 seconds, 190, because it
            // follows the pace of the topic.
            QCOMPARE(config.value("expire_after").toInt(), expire_after_seconds(60));
            // A config without the key counts as enabled, so a disabled entity has to say false
            // explicitly.
            QCOMPARE(config.value("enabled_by_default").toBool(true), want.enabled);
            // µ is U+00B5, as Home Assistant's units write it.
            QCOMPARE(config.value("unit_of_measurement").toString(),
                     want.concentration ? QString::fromUtf8("\u00b5g/m\u00b3") : QString());
            // The AQI is a measurement without a unit. The category and the problem state are
            // neither, and for them a missing key reads as the empty string expected.
            const bool measurement = want.concentration || key == "aqi";
            QCOMPARE(config.value("state_class").toString(),
                     measurement ? QString("measurement") : QString());
            QCOMPARE(config.value("device").toObject().value("identifiers").toArray().first(),
                     QJsonValue("quellaris_kitchen"));
        }
        // The set drops duplicates, so an id used twice would leave it smaller than the table.
        QCOMPARE(unique_ids.size(), expected.size());
        const QJsonObject category = parsed(messages[9].payload);
        // Arrays compare element by element, so the order of the categories is checked along with
        // their names.
        QCOMPARE(category.value("options").toArray(),
                 (QJsonArray{"Good", "Moderate", "Unhealthy for Sensitive Groups", "Unhealthy",
                             "Very Unhealthy", "Hazardous"}));
        const QJsonObject problem = parsed(messages[10].payload);
        QCOMPARE(problem.value("entity_category").toString(), QString("diagnostic"));
        // Has to equal the text that the value template above yields for a problem.
        QCOMPARE(problem.value("payload_on").toString(), QString("ON"));
        // Slower rows than a minute: values expire a few intervals after the last.
        QCOMPARE(
            parsed(discovery_messages("kitchen", 300)[0].payload).value("expire_after").toInt(),
            expire_after_seconds(300));
    }

    // The figures fit three intervals plus ten seconds: 3 * 60 + 10 = 190 and 3 * 1 + 10 = 13. An
    // interval of 0 gives the same 13 as an interval of 1.
    void expiry_is_a_few_intervals() {
        QCOMPARE(expire_after_seconds(1), 13);
        QCOMPARE(expire_after_seconds(60), 190);
        QCOMPARE(expire_after_seconds(0), 13);
    }

    // One report takes all the steps in order, since whether a line is due depends on the change
    // before it. No value means no line: a repeated loss stays silent even when its reason
    // differs. A loss before the first connection is reported, and a refused login after a loss
    // counts as a change of its own.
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
        // Each delay is fed back in to get the next. After 32, doubling would give 64, which is
        // held at 60, and the two further steps show that 60 stays 60.
        QList<int> delays{1};
        while (delays.size() < 9) delays.append(next_retry_delay_seconds(delays.last()));
        QCOMPARE(delays, (QList<int>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(MqttPayloadTest)
#include "mqtt_payload_test.moc"
