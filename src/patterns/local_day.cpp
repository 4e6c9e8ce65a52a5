#include "patterns/local_day.h"

#include "airquality/period_sums.h"

namespace {

qint64 floor_div(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

qint64 standard_day_number(qint64 msecs, qint64 offset_secs) {
    return floor_div(msecs + offset_secs * 1000, MSECS_PER_DAY);
}

}  // namespace

QDate standard_date(qint64 msecs, qint64 offset_secs) {
    return QDate(1970, 1, 1).addDays(standard_day_number(msecs, offset_secs));
}

int standard_hour_of_day(qint64 msecs, qint64 offset_secs) {
    const qint64 local = msecs + offset_secs * 1000;
    return static_cast<int>((local - floor_div(local, MSECS_PER_DAY) * MSECS_PER_DAY) /
                            MSECS_PER_HOUR);
}

int standard_weekday(qint64 msecs, qint64 offset_secs) {
    // 1 January 1970 was a Thursday.
    const qint64 day = standard_day_number(msecs, offset_secs) + 3;
    return static_cast<int>(day - floor_div(day, 7) * 7);
}
