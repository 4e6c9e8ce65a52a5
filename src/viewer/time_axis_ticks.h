#pragma once

#include <QString>
#include <QTimeZone>
#include <vector>

// A tick of a time axis: where it stands and what it says. A label has one line, or two when the
// second names the day, month or year the tick is the first one of.
struct TimeTick {
    qint64 secs = 0;  // since the epoch
    QString label;
    friend bool operator==(const TimeTick&, const TimeTick&) = default;
};

// The ticks of a time axis from `from_secs` to `to_secs` (seconds since the epoch) that is
// `pixel_width` pixels wide, on calendar units of `zone`'s clock: whole seconds, minutes and
// hours of the clock (a time that comes twice gets a tick for each pass, a time that never comes
// none), midnights, Mondays, the 1st of a month, 1 January. The step is the finest that leaves
// room for each label. Labels are concise: "06:00", seconds only for steps below a minute, the
// day's number for days and "Feb" for months, and below the first tick and wherever it changes
// the date, month or year the ticks above belong to. Costs the same whatever the range.
std::vector<TimeTick> time_axis_ticks(double from_secs, double to_secs, const QTimeZone& zone,
                                      int pixel_width);
