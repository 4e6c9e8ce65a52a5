#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One retained Home Assistant discovery message.
struct DiscoveryMessage {
    QString topic;
    QByteArray payload;
};

// How long Home Assistant keeps a value after the last state message: a few recording intervals,
// so a stopped recording or a lost device shows as unavailable instead of old numbers standing.
int expire_after_seconds(int record_interval_seconds);

// The entities of one bridge, all reading the air_quality topic, in one device block: the minute
// means of the six series (STD ones disabled by default), NowCast PM2.5 and PM10, the AQI and its
// category, each under homeassistant/sensor/quellaris_<id>/<key>/config, and "Sensor problem"
// under homeassistant/binary_sensor/quellaris_<id>/problem/config. Values expire a few periods
// of that topic (a minute, or the recording interval when longer) after the last message.
QList<DiscoveryMessage> discovery_messages(const QString& id, int record_interval_seconds);
