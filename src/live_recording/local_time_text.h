#pragma once

#include <QString>
#include <QtGlobal>

// "2026-01-31T14:25:30+01:00": an instant in local time with its offset; always "+HH:MM", also
// for UTC, where Qt would write "Z".
QString local_time_text(qint64 msecs_since_epoch, int utc_offset_seconds);

// The offset of local time from UTC at an instant, as the system's clock settings give it (the
// same rules that turned the row's local date and time into that instant).
int local_utc_offset_seconds(qint64 msecs_since_epoch);
