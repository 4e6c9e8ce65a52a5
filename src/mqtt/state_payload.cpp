#include "mqtt/state_payload.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cstdlib>

namespace {

QJsonValue value_at(const LogRecord& record, std::size_t field) {
    if (record.kinds[field] != LogFieldKind::Number) return QJsonValue::Null;
    return record.values[field];
}

// Fields 0 to 2 are one series, 3 to 5 the other.
QJsonObject series(const LogRecord& record, std::size_t first_field) {
    return QJsonObject{{QStringLiteral("pm1_0"), value_at(record, first_field)},
                       {QStringLiteral("pm2_5"), value_at(record, first_field + 1)},
                       {QStringLiteral("pm10"), value_at(record, first_field + 2)}};
}

}  // namespace

QString local_time_text(qint64 msecs_since_epoch, int utc_offset_seconds) {
    const QDateTime in_zone =
        QDateTime::fromMSecsSinceEpoch(msecs_since_epoch, Qt::OffsetFromUTC, utc_offset_seconds);
    const int offset_minutes = utc_offset_seconds / 60;
    const int magnitude = std::abs(offset_minutes);
    return QLocale::c().toString(in_zone, QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset_minutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

int local_utc_offset_seconds(qint64 msecs_since_epoch) {
    return QDateTime::fromMSecsSinceEpoch(msecs_since_epoch, Qt::LocalTime).offsetFromUtc();
}

QByteArray state_payload(const LogRecord& record, int utc_offset_seconds) {
    const QJsonObject state{
        {QStringLiteral("time"), local_time_text(record.msecs_since_epoch, utc_offset_seconds)},
        {QStringLiteral("index"), record.index},
        {QStringLiteral("std"), series(record, 0)},
        {QStringLiteral("atm"), series(record, 3)}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}
