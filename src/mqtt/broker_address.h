#pragma once

#include <QString>
#include <QtGlobal>
#include <variant>

// Where the bridge publishes: mqtt://host[:port] or mqtts://host[:port].
struct BrokerAddress {
    bool tls = false;
    QString host;
    quint16 port = 1883;

    // "host:port" as the connection lines show it; an IPv6 host keeps its brackets.
    QString display() const;
};

// The URL's parts, or the one line that says what is wrong with it. The text never repeats a URL
// that carries credentials ("user:secret@host"), since those would then land in a terminal or log.
std::variant<BrokerAddress, QString> parse_broker_url(const QString& url);
