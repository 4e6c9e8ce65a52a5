#include "mqtt/state_payload.h"

#include <QJsonDocument>
#include <QJsonObject>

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

QByteArray state_payload(const LogRecord& record, int utc_offset_seconds) {
    const QJsonObject state{
        {QStringLiteral("time"), local_time_text(record.msecs_since_epoch, utc_offset_seconds)},
        {QStringLiteral("index"), record.index},
        {QStringLiteral("std"), series(record, 0)},
        {QStringLiteral("atm"), series(record, 3)}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}
