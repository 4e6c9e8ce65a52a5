#pragma once

#include <QtGlobal>

// Milliseconds since the epoch of a local date and time as the log writes them, fast enough for
// millions of rows: the offset from UTC is looked up once per local day (per hour on a day with a
// switch) and reused. The same instant QDateTime(QDate, QTime) gives, except that a local time
// which comes twice when clocks go back is always the first of the two. Expects a valid date and
// time; thread-safe.
qint64 local_msecs_since_epoch(int year, int month, int day, int hour, int minute, int second);

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
qint64 days_since_epoch(int year, int month, int day);
