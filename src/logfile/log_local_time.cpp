#include "logfile/log_local_time.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <limits>

namespace {

// The offset of one local hour, when it holds for the whole hour. An hour with a change of offset
// inside it (a daylight saving switch, in any time zone) is left to QDateTime row by row.
struct HourOffset {
    qint64 hour_key = std::numeric_limits<qint64>::min();  // days since the epoch * 24 + hour
    bool uniform = false;
    qint64 offset_secs = 0;
};

HourOffset offset_of_hour(int year, int month, int day, int hour, qint64 hour_key) {
    const QDate date(year, month, day);
    const QDateTime first(date, QTime(hour, 0, 0));
    const QDateTime last(date, QTime(hour, 59, 59));
    HourOffset result;
    result.hour_key = hour_key;
    result.uniform =
        first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc();
    result.offset_secs = first.offsetFromUtc();
    return result;
}

}  // namespace

qint64 days_since_epoch(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 year_of_era = y - era * 400;
    const qint64 day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

qint64 local_msecs_since_epoch(int year, int month, int day, int hour, int minute, int second) {
    // One entry per thread: rows come in time order, so the hour rarely changes, and a change of
    // the system's time zone is picked up at the next hour.
    thread_local HourOffset cached;
    const qint64 days = days_since_epoch(year, month, day);
    const qint64 hour_key = days * 24 + hour;
    if (cached.hour_key != hour_key) cached = offset_of_hour(year, month, day, hour, hour_key);
    if (!cached.uniform) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch();
    }
    const qint64 local_secs = hour_key * 3600 + minute * 60 + second;
    return (local_secs - cached.offset_secs) * 1000;
}
