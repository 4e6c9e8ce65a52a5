#pragma once

#include <QByteArray>
#include <QString>

#include "logfile/log_reader.h"

// The state message of one row, as compact JSON:
// {"time":"2026-01-31T14:25:30+01:00","index":7,"std":{"pm1_0":..,"pm2_5":..,"pm10":..},"atm":{..}}
// `time` is the row's local date and time with `utc_offset_seconds`, the offset local time had at
// that instant; a value is a number where the row holds one, and null for "-" or text.
QByteArray state_payload(const LogRecord& record, int utc_offset_seconds);

// "2026-01-31T14:25:30+01:00": an instant in local time with its offset; always "+HH:MM", also
// for UTC, where Qt would write "Z".
QString local_time_text(qint64 msecs_since_epoch, int utc_offset_seconds);

// The offset of local time from UTC at an instant, as the system's clock settings give it (the
// same rules that turned the row's local date and time into that instant).
int local_utc_offset_seconds(qint64 msecs_since_epoch);
