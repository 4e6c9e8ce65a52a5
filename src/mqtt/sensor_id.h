#pragma once

#include <QString>
#include <optional>

// The ID names the sensor inside topics, so only [A-Za-z0-9_-] is allowed: '/', '+', '#' or a
// space would change which topics are written or subscribed to.
bool is_valid_sensor_id(const QString& id);

// The host name with every character outside [A-Za-z0-9_-] left out; nothing if none is left.
std::optional<QString> sensor_id_from_host_name(const QString& host_name);
