#include "mqtt/sensor_id.h"

namespace {

bool is_id_character(QChar character) {
    const char16_t code = character.unicode();
    return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z') ||
           (code >= u'0' && code <= u'9') || code == u'_' || code == u'-';
}

}  // namespace

bool is_valid_sensor_id(const QString& id) {
    if (id.isEmpty()) return false;
    for (QChar character : id) {
        if (!is_id_character(character)) return false;
    }
    return true;
}

QString unique_client_id(const QString& id, quint32 random) {
    return QStringLiteral("quellaris-mqtt-%1-%2").arg(id).arg(random, 8, 16, QLatin1Char('0'));
}

std::optional<QString> sensor_id_from_host_name(const QString& host_name) {
    QString id;
    for (QChar character : host_name) {
        if (is_id_character(character)) id.append(character);
    }
    if (id.isEmpty()) return std::nullopt;
    return id;
}
