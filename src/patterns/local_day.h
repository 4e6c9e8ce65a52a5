#pragma once

#include <QDate>
#include <QtGlobal>

// Where a time falls in local standard time (the zone's standard offset all year), as the hours
// and days of the air-quality figures are counted.

// The date of local standard time.
QDate standard_date(qint64 msecs, qint64 offset_secs);
// 0–23.
int standard_hour_of_day(qint64 msecs, qint64 offset_secs);
// 0 for Monday … 6 for Sunday.
int standard_weekday(qint64 msecs, qint64 offset_secs);
