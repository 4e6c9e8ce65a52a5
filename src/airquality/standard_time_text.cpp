#include "airquality/standard_time_text.h"

#include <QDateTime>
#include <QTimeZone>

#include "airquality/period_sums.h"

QString standard_time_text(qint64 msecs, qint64 offset_secs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(static_cast<int>(offset_secs)))
        .toString(Qt::ISODate);
}

QString standard_date_text(qint64 msecs, qint64 offset_secs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(static_cast<int>(offset_secs)))
        .date()
        .toString(Qt::ISODate);
}

QString standard_time_text(qint64 msecs) {
    return standard_time_text(msecs, standard_offset_at(msecs));
}

QString standard_date_text(qint64 msecs) {
    return standard_date_text(msecs, standard_offset_at(msecs));
}
