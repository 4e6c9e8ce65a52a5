#include "airquality/standard_time_text.h"

#include <QDateTime>
#include <QTimeZone>

QString standard_time_text(qint64 msecs, qint64 offset_secs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(static_cast<int>(offset_secs)))
        .toString(Qt::ISODate);
}

QString standard_date_text(qint64 msecs, qint64 offset_secs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(static_cast<int>(offset_secs)))
        .date()
        .toString(Qt::ISODate);
}
