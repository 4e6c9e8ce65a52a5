#include "mqtt/broker_address.h"

namespace {

constexpr quint16 PLAIN_PORT = 1883;
constexpr quint16 TLS_PORT = 8883;

QString shown(const QString& url) {
    return url.contains(QLatin1Char('@')) ? QStringLiteral("(not shown)")
                                          : QLatin1Char('\'') + url + QLatin1Char('\'');
}

QString malformed(const QString& url) {
    return QStringLiteral(
               "malformed broker URL %1: expected mqtt://host[:port] or mqtts://host[:port]")
        .arg(shown(url));
}

// A host name or IPv4 address: letters, digits, '.', '-' and '_' (no user info, path or spaces).
bool is_plain_host(const QString& host) {
    if (host.isEmpty()) return false;
    for (QChar character : host) {
        const bool allowed = (character.isLetterOrNumber() && character.unicode() < 128) ||
                             character == QLatin1Char('.') || character == QLatin1Char('-') ||
                             character == QLatin1Char('_');
        if (!allowed) return false;
    }
    return true;
}

bool is_ipv6_literal(const QString& host) {
    if (host.isEmpty()) return false;
    for (QChar character : host) {
        const bool allowed =
            character.isDigit() ||
            (character.toLower() >= QLatin1Char('a') && character.toLower() <= QLatin1Char('f')) ||
            character == QLatin1Char(':') || character == QLatin1Char('.');
        if (!allowed) return false;
    }
    return host.contains(QLatin1Char(':'));
}

}  // namespace

QString BrokerAddress::display() const {
    const QString shown_host =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown_host + QLatin1Char(':') + QString::number(port);
}

std::variant<BrokerAddress, QString> parse_broker_url(const QString& url) {
    const qsizetype scheme_end = url.indexOf(QLatin1String("://"));
    if (scheme_end <= 0) return malformed(url);
    const QString scheme = url.left(scheme_end).toLower();
    BrokerAddress address;
    if (scheme == QLatin1String("mqtt")) {
        address.tls = false;
        address.port = PLAIN_PORT;
    } else if (scheme == QLatin1String("mqtts")) {
        address.tls = true;
        address.port = TLS_PORT;
    } else {
        return QStringLiteral("unknown scheme '%1' in broker URL: use mqtt:// or mqtts://")
            .arg(url.left(scheme_end));
    }

    QString rest = url.mid(scheme_end + 3);
    if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    if (rest.contains(QLatin1Char('@'))) {
        return QStringLiteral(
            "credentials in the broker URL are not accepted: use --user and "
            "QUELLARIS_MQTT_PASSWORD or --password-file");
    }

    QString port_text;
    bool has_port = false;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return malformed(url);
        address.host = rest.mid(1, close - 1);
        if (!is_ipv6_literal(address.host)) return malformed(url);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':'))) return malformed(url);
            port_text = after.mid(1);
            has_port = true;
        }
    } else {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        address.host = colon < 0 ? rest : rest.left(colon);
        if (colon >= 0) {
            port_text = rest.mid(colon + 1);
            has_port = true;
        }
        if (!is_plain_host(address.host)) return malformed(url);
    }

    if (has_port) {
        if (port_text.isEmpty()) return malformed(url);
        for (QChar character : port_text) {
            if (!character.isDigit() || character.unicode() >= 128) return malformed(url);
        }
        bool ok = false;
        const qlonglong port = port_text.toLongLong(&ok);
        if (!ok || port < 1 || port > 65535) {
            return QStringLiteral("port out of range in broker URL: %1 (1 to 65535)")
                .arg(port_text);
        }
        address.port = static_cast<quint16>(port);
    }
    return address;
}
