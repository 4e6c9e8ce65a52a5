#include "live_recording/local_time_text.h"

#include <QDateTime>
#include <QLocale>
#include <cstdlib>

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
