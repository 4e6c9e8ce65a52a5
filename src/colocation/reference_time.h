#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

// The times of reference files. Stations write ISO 8601 with or without an offset, a date and a
// time in two columns, European dates (16.12.2026) and the end of a day as 24:00.

// "UTC", "+01:00", "-0500" or an IANA name ("Europe/Berlin"); nullopt for anything else.
std::optional<QTimeZone> zone_from_name(const QString& name);

// ms since the epoch of a stamp; one without an offset is read in `zone`. A date alone is its
// midnight.
std::optional<qint64> parse_stamp(const QString& text, const QTimeZone& zone);
