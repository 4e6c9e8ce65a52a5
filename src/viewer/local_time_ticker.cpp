#include "viewer/local_time_ticker.h"

#include <QDateTime>

QSharedPointer<QCPAxisTickerDateTime> local_time_ticker(const QString& format) {
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::LocalTime);
    ticker->setDateTimeFormat(format);
    // Steps of hours count from a local midnight; steps of days keep the origin's time of day
    // (00:00 local) on every tick, across clock changes too.
    const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
    ticker->setTickOrigin(static_cast<double>(midnight.toSecsSinceEpoch()));
    return ticker;
}
