#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

// The times of reference files. Stations write ISO 8601 with or without an offset, a date and a
// time in two columns, European dates (16.12.2026) and the end of a day as 24:00.

// "UTC", "+01:00", "-0500", "UTC+01:00", "UTC+1" (fixed offsets, for files kept in standard
// time all year) or an IANA name ("Europe/Berlin"); nullopt for anything else.
std::optional<QTimeZone> zone_from_name(const QString& name);

// A zone as a fixed offset is named: "UTC+01:00".
QString offset_name(int offset_secs);

struct ReadStamp {
    qint64 msecs = 0;          // since the epoch
    bool local_clock = false;  // a clock time without an offset, read in the zone given
    bool hour_24 = false;      // written as 24:00, which only a stamp ending its hour is
};

// A stamp; one without an offset is read in `zone`. A date alone is its midnight.
std::optional<ReadStamp> parse_stamp(const QString& text, const QTimeZone& zone);
