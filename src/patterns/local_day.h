#pragma once

#include <QDate>
#include <QTimeZone>
#include <QtGlobal>
#include <limits>

// Where a time falls. Days (the calendar, daily means) are of local standard time (the zone's
// standard offset all year), as EPA counts them; hours of the day and weekdays of a profile are
// of the local clock, summer time included, as people live by it and as times are shown.

// Says so wherever profiles and days are shown or exported.
inline constexpr char CLOCK_NOTE[] =
    "hours of the day and weekdays of the profiles by the local clock, summer time included; "
    "days in local standard time";

// The date of local standard time.
QDate standard_date(qint64 msecs, qint64 offset_secs);

// The local clock of a zone. Asked about times in order, it looks the zone up once per change of
// its offset.
class LocalClock {
public:
    explicit LocalClock(QTimeZone zone);
    // 0–23.
    int hour_of_day(qint64 msecs) const;
    // 0 for Monday … 6 for Sunday.
    int weekday(qint64 msecs) const;

private:
    // `msecs` as the clock reads it, counted from 1970-01-01 00:00 of the clock.
    qint64 clock_msecs(qint64 msecs) const;

    QTimeZone zone_;
    // The offset known to hold over [known_from_, known_until_).
    mutable qint64 known_from_ = std::numeric_limits<qint64>::max();
    mutable qint64 known_until_ = std::numeric_limits<qint64>::min();
    mutable qint64 offset_msecs_ = 0;
};
