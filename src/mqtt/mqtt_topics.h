#pragma once

#include <QByteArray>
#include <QString>

// The topics of one sensor. `id` has passed is_valid_sensor_id.
QString state_topic(const QString& id);
QString availability_topic(const QString& id);
QString air_quality_topic(const QString& id);

inline const QByteArray AVAILABILITY_ONLINE = QByteArrayLiteral("online");
inline const QByteArray AVAILABILITY_OFFLINE = QByteArrayLiteral("offline");
