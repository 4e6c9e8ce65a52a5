#include "mqtt/discovery_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "mqtt/mqtt_topics.h"
#include "quellaris_version.h"

namespace {

struct SensorValue {
    const char* key;     // topic level and unique_id suffix
    const char* name;    // shown in Home Assistant
    const char* series;  // object in the state JSON
    const char* field;   // member of that object
    const char* device_class;
};

constexpr SensorValue SENSOR_VALUES[] = {
    {"std_pm1_0", "STD PM1.0", "std", "pm1_0", "pm1"},
    {"std_pm2_5", "STD PM2.5", "std", "pm2_5", "pm25"},
    {"std_pm10", "STD PM10", "std", "pm10", "pm10"},
    {"atm_pm1_0", "ATM PM1.0", "atm", "pm1_0", "pm1"},
    {"atm_pm2_5", "ATM PM2.5", "atm", "pm2_5", "pm25"},
    {"atm_pm10", "ATM PM10", "atm", "pm10", "pm10"},
};

// Rows come a whole interval plus the time of one write apart, so a little slack on top.
constexpr int EXPIRE_INTERVALS = 3;
constexpr int EXPIRE_SLACK_SECONDS = 10;

QJsonObject device_block(const QString& id) {
    return QJsonObject{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("quellaris_") + id}},
        {QStringLiteral("name"), QStringLiteral("Quellaris ") + id},
        {QStringLiteral("manufacturer"), QStringLiteral("Quellaris")},
        {QStringLiteral("model"), QStringLiteral("Particulate-matter sensor")},
        {QStringLiteral("sw_version"), QStringLiteral(QUELLARIS_VERSION)}};
}

}  // namespace

int expire_after_seconds(int record_interval_seconds) {
    return EXPIRE_INTERVALS * std::max(1, record_interval_seconds) + EXPIRE_SLACK_SECONDS;
}

QList<DiscoveryMessage> discovery_messages(const QString& id, int expire_after) {
    QList<DiscoveryMessage> messages;
    for (const SensorValue& value : SENSOR_VALUES) {
        const QString key = QLatin1String(value.key);
        // A null in the state renders as "None", which Home Assistant shows as unknown.
        const QString value_template =
            QStringLiteral("{{ value_json.%1.%2 }}")
                .arg(QLatin1String(value.series), QLatin1String(value.field));
        const QJsonObject config{
            {QStringLiteral("name"), QLatin1String(value.name)},
            {QStringLiteral("unique_id"), QStringLiteral("quellaris_%1_%2").arg(id, key)},
            {QStringLiteral("state_topic"), state_topic(id)},
            {QStringLiteral("value_template"), value_template},
            {QStringLiteral("device_class"), QLatin1String(value.device_class)},
            {QStringLiteral("unit_of_measurement"), QStringLiteral("µg/m³")},
            {QStringLiteral("state_class"), QStringLiteral("measurement")},
            {QStringLiteral("availability_topic"), availability_topic(id)},
            {QStringLiteral("payload_available"), QString::fromLatin1(AVAILABILITY_ONLINE)},
            {QStringLiteral("payload_not_available"), QString::fromLatin1(AVAILABILITY_OFFLINE)},
            {QStringLiteral("expire_after"), expire_after},
            {QStringLiteral("device"), device_block(id)}};
        messages.append({QStringLiteral("homeassistant/sensor/quellaris_%1/%2/config").arg(id, key),
                         QJsonDocument(config).toJson(QJsonDocument::Compact)});
    }
    return messages;
}
