#include "patterns/local_day.h"

#include <QDateTime>

#include "airquality/period_sums.h"

namespace {

qint64 floor_div(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

qint64 day_number(qint64 local_msecs) { return floor_div(local_msecs, MSECS_PER_DAY); }

}  // namespace

QDate standard_date(qint64 msecs, qint64 offset_secs) {
    return QDate(1970, 1, 1).addDays(day_number(msecs + offset_secs * 1000));
}

LocalClock::LocalClock(QTimeZone zone) : zone_(std::move(zone)) {}

qint64 LocalClock::clock_msecs(qint64 msecs) const {
    if (msecs < known_from_ || msecs >= known_until_) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        offset_msecs_ = zone_.offsetFromUtc(at) * qint64{1000};
        known_from_ = std::numeric_limits<qint64>::min();
        known_until_ = std::numeric_limits<qint64>::max();
        if (zone_.hasTransitions()) {
            const QTimeZone::OffsetData next = zone_.nextTransition(at);
            if (next.atUtc.isValid()) known_until_ = next.atUtc.toMSecsSinceEpoch();
            const QTimeZone::OffsetData previous = zone_.previousTransition(at.addMSecs(1));
            if (previous.atUtc.isValid()) known_from_ = previous.atUtc.toMSecsSinceEpoch();
        }
    }
    return msecs + offset_msecs_;
}

int LocalClock::hour_of_day(qint64 msecs) const {
    const qint64 local = clock_msecs(msecs);
    return static_cast<int>((local - day_number(local) * MSECS_PER_DAY) / MSECS_PER_HOUR);
}

int LocalClock::weekday(qint64 msecs) const {
    // 1 January 1970 was a Thursday.
    const qint64 day = day_number(clock_msecs(msecs)) + 3;
    return static_cast<int>(day - floor_div(day, 7) * 7);
}
