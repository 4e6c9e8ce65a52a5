#pragma once

#include <QString>
#include <optional>

// The ID names the sensor inside topics, so only [A-Za-z0-9_-] is allowed: '/', '+', '#' or a
// space would change which topics are written or subscribed to.
bool is_valid_sensor_id(const QString& id);

// The host name with every character outside [A-Za-z0-9_-] left out; nothing if none is left.
std::optional<QString> sensor_id_from_host_name(const QString& host_name);

// The MQTT client ID of one running bridge: the sensor ID and a random suffix. Two bridges with
// the same ID (two machines with one host name) would otherwise take the connection from each
// other in turn, since a broker keeps one client per ID.
QString unique_client_id(const QString& id, quint32 random);
