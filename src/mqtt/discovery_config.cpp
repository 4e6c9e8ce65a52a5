#include "mqtt/discovery_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "airquality/aqi.h"
#include "mqtt/mqtt_topics.h"
#include "quellaris_version.h"

namespace {

const QString MICROGRAMS = QStringLiteral("µg/m³");

struct Entity {
    const char* component;  // "sensor" or "binary_sensor"
    const char* key;        // topic level and unique_id suffix
    const char* name;       // shown in Home Assistant
    const char* value;      // what of the air_quality JSON it shows
    const char* device_class;
    bool concentration;  // µg/m³, a measurement
    bool enabled_by_default;
};

// The six PM sensors show the minute's means: one recorder row a minute instead of one per row.
constexpr Entity ENTITIES[] = {
    {"sensor", "std_pm1_0", "STD PM1.0", "std.pm1_0", "pm1", true, false},
    {"sensor", "std_pm2_5", "STD PM2.5", "std.pm2_5", "pm25", true, false},
    {"sensor", "std_pm10", "STD PM10", "std.pm10", "pm10", true, false},
    {"sensor", "atm_pm1_0", "ATM PM1.0", "atm.pm1_0", "pm1", true, true},
    {"sensor", "atm_pm2_5", "ATM PM2.5", "atm.pm2_5", "pm25", true, true},
    {"sensor", "atm_pm10", "ATM PM10", "atm.pm10", "pm10", true, true},
    {"sensor", "nowcast_pm2_5", "NowCast PM2.5", "nowcast_pm2_5", "pm25", true, true},
    {"sensor", "nowcast_pm10", "NowCast PM10", "nowcast_pm10", "pm10", true, true},
    {"sensor", "aqi", "AQI", "aqi", "aqi", false, true},
    {"sensor", "aqi_category", "AQI category", "category", "enum", false, true},
    {"binary_sensor", "problem", "Sensor problem", "health.problem", "problem", false, true},
};

// Rows come a whole interval plus the time of one write apart, so a little slack on top.
constexpr int EXPIRE_INTERVALS = 3;
constexpr int EXPIRE_SLACK_SECONDS = 10;
// The air_quality topic comes once a minute of row time, or with every row when they are slower.
constexpr int AIR_QUALITY_PERIOD_SECONDS = 60;

QJsonObject device_block(const QString& id) {
    return QJsonObject{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("quellaris_") + id}},
        {QStringLiteral("name"), QStringLiteral("Quellaris ") + id},
        {QStringLiteral("manufacturer"), QStringLiteral("Quellaris")},
        {QStringLiteral("model"), QStringLiteral("Particulate-matter sensor")},
        {QStringLiteral("sw_version"), QStringLiteral(QUELLARIS_VERSION)}};
}

QJsonArray category_names() {
    QJsonArray names;
    for (const AqiCategory category :
         {AqiCategory::Good, AqiCategory::Moderate, AqiCategory::UnhealthyForSensitiveGroups,
          AqiCategory::Unhealthy, AqiCategory::VeryUnhealthy, AqiCategory::Hazardous}) {
        names.append(aqi_category_name(category));
    }
    return names;
}

}  // namespace

int expire_after_seconds(int record_interval_seconds) {
    return EXPIRE_INTERVALS * std::max(1, record_interval_seconds) + EXPIRE_SLACK_SECONDS;
}

QList<DiscoveryMessage> discovery_messages(const QString& id, int record_interval_seconds) {
    const int expire_after =
        expire_after_seconds(std::max(AIR_QUALITY_PERIOD_SECONDS, record_interval_seconds));
    QList<DiscoveryMessage> messages;
    for (const Entity& entity : ENTITIES) {
        const QString key = QLatin1String(entity.key);
        const QString value = QLatin1String(entity.value);
        const bool binary = QLatin1String(entity.component) == QLatin1String("binary_sensor");
        // A null renders as "None", which Home Assistant shows as unknown.
        const QString value_template =
            binary ? QStringLiteral("{{ 'ON' if value_json.%1 else 'OFF' }}").arg(value)
                   : QStringLiteral("{{ value_json.%1 }}").arg(value);
        QJsonObject config{
            {QStringLiteral("name"), QLatin1String(entity.name)},
            {QStringLiteral("unique_id"), QStringLiteral("quellaris_%1_%2").arg(id, key)},
            {QStringLiteral("state_topic"), air_quality_topic(id)},
            {QStringLiteral("value_template"), value_template},
            {QStringLiteral("device_class"), QLatin1String(entity.device_class)},
            {QStringLiteral("availability_topic"), availability_topic(id)},
            {QStringLiteral("payload_available"), QString::fromLatin1(AVAILABILITY_ONLINE)},
            {QStringLiteral("payload_not_available"), QString::fromLatin1(AVAILABILITY_OFFLINE)},
            {QStringLiteral("expire_after"), expire_after},
            {QStringLiteral("device"), device_block(id)}};
        if (entity.concentration) {
            config.insert(QStringLiteral("unit_of_measurement"), MICROGRAMS);
            config.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
        }
        if (key == QLatin1String("aqi")) {
            config.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
        }
        if (key == QLatin1String("aqi_category")) {
            config.insert(QStringLiteral("options"), category_names());
        }
        if (binary) {
            config.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
            config.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
            config.insert(QStringLiteral("entity_category"), QStringLiteral("diagnostic"));
        }
        if (!entity.enabled_by_default) {
            config.insert(QStringLiteral("enabled_by_default"), false);
        }
        messages.append({QStringLiteral("homeassistant/%1/quellaris_%2/%3/config")
                             .arg(QLatin1String(entity.component), id, key),
                         QJsonDocument(config).toJson(QJsonDocument::Compact)});
    }
    return messages;
}
