#pragma once

#include <QByteArray>
#include <QString>

#include "live_recording/local_time_text.h"
#include "logfile/log_reader.h"

// The state message of one row, as compact JSON:
// {"time":"2026-01-31T14:25:30+01:00","index":7,"std":{"pm1_0":..,"pm2_5":..,"pm10":..},"atm":{..}}
// `time` is the row's local date and time with `utc_offset_seconds`, the offset local time had at
// that instant; a value is a number where the row holds one, and null for "-" or text.
QByteArray state_payload(const LogRecord& record, int utc_offset_seconds);
