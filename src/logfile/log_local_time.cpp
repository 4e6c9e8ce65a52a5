#include "logfile/log_local_time.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace {

constexpr qint64 DAY_SECS = 86400;
// How far a row may lie before the row above it and still be taken as in the same pass: a clock
// stepped back by a few seconds, two rows in one second. A row of the second pass lies about an
// hour before the first-pass reading of the row above it.
constexpr qint64 BACK_STEP_TOLERANCE_MSECS = 10 * 60 * 1000;

// The local time zone's offset from UTC at a UTC instant: always one answer.
qint64 offset_at(qint64 utc_secs) {
    return QDateTime::fromSecsSinceEpoch(utc_secs, Qt::LocalTime).offsetFromUtc();
}

// The offsets that turn a local time, given as seconds of a UTC clock showing it, into UTC: two
// when the local time comes twice (earlier instant first), otherwise the same one twice. Assumes
// at most one switch of the offset within a day either side. QDateTime's own pick for a time that
// comes twice depends on earlier calls, so it is not used.
struct Offsets {
    qint64 first = 0;
    qint64 second = 0;
    friend bool operator==(const Offsets&, const Offsets&) = default;
};

Offsets offsets_of_local(qint64 local_secs) {
    const qint64 before = offset_at(local_secs - DAY_SECS);
    const qint64 after = offset_at(local_secs + DAY_SECS);
    if (before == after) return {before, before};
    const bool before_holds = offset_at(local_secs - before) == before;
    const bool after_holds = offset_at(local_secs - after) == after;
    // The larger offset gives the earlier instant.
    if (before_holds && after_holds) return {std::max(before, after), std::min(before, after)};
    if (!before_holds && after_holds) return {after, after};
    return {before, before};
}

// The offsets that hold for a stretch of local time (a day or an hour), if they do throughout.
struct StretchOffsets {
    qint64 key = std::numeric_limits<qint64>::min();
    bool uniform = false;
    Offsets offsets;
};

StretchOffsets day_offsets(qint64 days) {
    const qint64 midnight = days * DAY_SECS;
    // No switch from a day before to a day after: the whole local day has one offset.
    const qint64 before = offset_at(midnight - DAY_SECS);
    return {days, before == offset_at(midnight + 2 * DAY_SECS), {before, before}};
}

StretchOffsets hour_offsets(qint64 hour_key) {
    const Offsets first = offsets_of_local(hour_key * 3600);
    return {hour_key, first == offsets_of_local(hour_key * 3600 + 3599), first};
}

LocalInstants instants_of(qint64 local_secs, const Offsets& offsets) {
    return {(local_secs - offsets.first) * 1000, (local_secs - offsets.second) * 1000};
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

LocalInstants local_instants(int year, int month, int day, int hour, int minute, int second) {
    return local_instants_on_day(days_since_epoch(year, month, day), hour, minute, second);
}

LocalInstants local_instants_on_day(qint64 days, int hour, int minute, int second) {
    // One day and one hour per thread: rows come in time order, so these rarely change, and a
    // change of the system's time zone is picked up with the next hour or day.
    thread_local StretchOffsets cached_day;
    thread_local StretchOffsets cached_hour;
    const qint64 local_secs = days * DAY_SECS + hour * 3600 + minute * 60 + second;
    if (cached_day.key != days) cached_day = day_offsets(days);
    if (cached_day.uniform) return instants_of(local_secs, cached_day.offsets);
    const qint64 hour_key = days * 24 + hour;
    if (cached_hour.key != hour_key) cached_hour = hour_offsets(hour_key);
    if (cached_hour.uniform) return instants_of(local_secs, cached_hour.offsets);
    return instants_of(local_secs, offsets_of_local(local_secs));
}

qint64 local_msecs_since_epoch(int year, int month, int day, int hour, int minute, int second) {
    return local_instants(year, month, day, hour, minute, second).first_msecs;
}

qint64 LogTimeOrder::place(const LocalInstants& instants) {
    qint64 msecs = instants.first_msecs;
    if (instants.repeated() && previous_msecs_ &&
        instants.first_msecs < *previous_msecs_ - BACK_STEP_TOLERANCE_MSECS) {
        msecs = instants.second_msecs;
    }
    previous_msecs_ = msecs;
    return msecs;
}
