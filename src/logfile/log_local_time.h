#pragma once

#include <QtGlobal>

// Milliseconds since the epoch of a local date and time as the log writes them, the same instant
// QDateTime(QDate, QTime) in local time gives, but fast enough for millions of rows: the offset
// from UTC is looked up once per local hour and reused while rows stay in that hour.
// Expects a valid date (year 1..9999) and time; thread-safe.
qint64 local_msecs_since_epoch(int year, int month, int day, int hour, int minute, int second);

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
qint64 days_since_epoch(int year, int month, int day);
