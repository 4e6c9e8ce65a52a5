#include "logfile/log_local_time.h"

#include <QDateTime>
#include <limits>

namespace {

constexpr qint64 DAY_SECS = 86400;

// The local time zone's offset from UTC at a UTC instant: always one answer.
qint64 offset_at(qint64 utc_secs) {
    return QDateTime::fromSecsSinceEpoch(utc_secs, Qt::LocalTime).offsetFromUtc();
}

// UTC of a local time, given as seconds of a UTC clock showing it. Assumes at most one switch of
// the offset within a day either side. A local time that comes twice (clocks going back) is
// taken as the first; one that never comes (clocks going forward) with the offset before the
// switch, as QDateTime does. QDateTime's own pick for a time that comes twice depends on earlier
// calls, so it is not used.
qint64 utc_of_local(qint64 local_secs) {
    const qint64 before = offset_at(local_secs - DAY_SECS);
    const qint64 after = offset_at(local_secs + DAY_SECS);
    if (before == after || offset_at(local_secs - before) == before) return local_secs - before;
    if (offset_at(local_secs - after) == after) return local_secs - after;
    return local_secs - before;
}

// The offset that holds for a stretch of local time (a day or an hour), if one does.
struct StretchOffset {
    qint64 key = std::numeric_limits<qint64>::min();
    bool uniform = false;
    qint64 offset_secs = 0;
};

StretchOffset day_offset(qint64 days) {
    const qint64 midnight = days * DAY_SECS;
    // No switch from a day before to a day after: the whole local day has one offset.
    const qint64 before = offset_at(midnight - DAY_SECS);
    return {days, before == offset_at(midnight + 2 * DAY_SECS), before};
}

StretchOffset hour_offset(qint64 hour_key) {
    const qint64 first = hour_key * 3600;
    const qint64 last = first + 3599;
    const qint64 offset = first - utc_of_local(first);
    return {hour_key, offset == last - utc_of_local(last), offset};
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
    // One day and one hour per thread: rows come in time order, so these rarely change, and a
    // change of the system's time zone is picked up with the next hour or day.
    thread_local StretchOffset cached_day;
    thread_local StretchOffset cached_hour;
    const qint64 days = days_since_epoch(year, month, day);
    const qint64 local_secs = days * DAY_SECS + hour * 3600 + minute * 60 + second;
    if (cached_day.key != days) cached_day = day_offset(days);
    if (cached_day.uniform) return (local_secs - cached_day.offset_secs) * 1000;
    const qint64 hour_key = days * 24 + hour;
    if (cached_hour.key != hour_key) cached_hour = hour_offset(hour_key);
    if (cached_hour.uniform) return (local_secs - cached_hour.offset_secs) * 1000;
    return utc_of_local(local_secs) * 1000;
}
