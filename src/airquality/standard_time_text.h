#pragma once

#include <QString>
#include <QtGlobal>

// A time in ISO 8601 with the zone's standard offset, e.g. "2026-07-01T13:00:00+01:00" in Berlin
// in summer, as hours and days of local standard time are labelled.
QString standard_time_text(qint64 msecs, qint64 offset_secs);
// The date of local standard time, e.g. "2026-07-01".
QString standard_date_text(qint64 msecs, qint64 offset_secs);
// The same in the standard offset in force at `msecs`.
QString standard_time_text(qint64 msecs);
QString standard_date_text(qint64 msecs);
