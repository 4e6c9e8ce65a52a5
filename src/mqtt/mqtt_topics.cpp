#include "mqtt/mqtt_topics.h"

QString state_topic(const QString& id) { return QStringLiteral("quellaris/%1/state").arg(id); }

QString air_quality_topic(const QString& id) {
    return QStringLiteral("quellaris/%1/air_quality").arg(id);
}

QString availability_topic(const QString& id) {
    return QStringLiteral("quellaris/%1/availability").arg(id);
}
