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

// The six sensor configs of one bridge (STD and ATM series of PM1.0, PM2.5, PM10), each under
// homeassistant/sensor/quellaris_<id>/<key>/config, all in one device block.
QList<DiscoveryMessage> discovery_messages(const QString& id, int expire_after);
