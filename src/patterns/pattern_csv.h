#pragma once

#include <QIODevice>
#include <span>

#include "airquality/air_quality_note.h"
#include "patterns/episodes.h"
#include "patterns/profiles.h"

// The profiles and episodes as CSV for spreadsheets: the exact header, one line per group or
// episode (CRLF, as the other exports), then the note on the values; a profile's last line says
// it is of the local clock.

extern const char HOUR_PROFILE_CSV_HEADER[];
extern const char WEEKDAY_PROFILE_CSV_HEADER[];
extern const char EPISODES_CSV_HEADER[];

// False when `out` refused a write.
bool write_hour_profile_csv(QIODevice& out, std::span<const ProfileBin> hours,
                            const QString& note = uncorrected_note());
bool write_weekday_profile_csv(QIODevice& out, std::span<const ProfileBin> weekdays,
                               const QString& note = uncorrected_note());
// Times in ISO 8601, local time with its offset; `note` says whether the values were corrected.
bool write_episodes_csv(QIODevice& out, std::span<const Episode> episodes,
                        const QString& note = uncorrected_note());
