#pragma once

#include <QtGlobal>
#include <optional>

// The instants a local date and time as the log writes them can stand for. They differ only for
// a local time that comes twice when clocks go back: `first` is its first pass, `second` the one
// an hour (or whatever the switch is) later. A local time that never comes (clocks going forward)
// takes the offset before the switch, as QDateTime does.
struct LocalInstants {
    qint64 first_msecs = 0;
    qint64 second_msecs = 0;
    bool repeated() const { return first_msecs != second_msecs; }
};

// Milliseconds since the epoch of a local date and time, fast enough for millions of rows: the
// offset from UTC is looked up once per local day (per hour on a day with a switch) and reused.
// Expects a valid date and time; thread-safe.
LocalInstants local_instants(int year, int month, int day, int hour, int minute, int second);
// The same for a date given as days since 1970-01-01 (see days_since_epoch).
LocalInstants local_instants_on_day(qint64 days, int hour, int minute, int second);

// The first of local_instants(): the same instant QDateTime(QDate, QTime) gives, except that a
// local time which comes twice is always the first of the two.
qint64 local_msecs_since_epoch(int year, int month, int day, int hour, int minute, int second);

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
qint64 days_since_epoch(int year, int month, int day);

// Places rows of one file in time across the hour that comes twice when clocks go back. Rows
// follow one another in the file, so a row whose first pass lies well before the row before it
// belongs to the second pass. Without a row before it (the first row read), the first pass.
class LogTimeOrder {
public:
    // The instant of the next row, which becomes the row before the one after.
    qint64 place(const LocalInstants& instants);
    // The next row follows the row at `msecs` (for a reader that starts inside a file).
    void follow_row_at(qint64 msecs) { previous_msecs_ = msecs; }
    void reset() { previous_msecs_.reset(); }

private:
    std::optional<qint64> previous_msecs_;
};
