#pragma once

#include <QIODevice>
#include <QString>
#include <span>

#include "airquality/air_quality_note.h"
#include "airquality/daily_means.h"
#include "airquality/hourly_means.h"
#include "airquality/range_figures.h"

// Hourly and daily figures as CSV for spreadsheets: the exact header, one line per hour or day
// (CRLF, as the row export writes), and as the last line "# uncorrected sensor values,
// indicative". Lines are written one by one as they are formatted; numbers as printed_number.h
// rounds them.

extern const char HOURLY_CSV_HEADER[];
extern const char DAILY_CSV_HEADER[];

// One line per hour of `hours` (hour_figures of a range: every hour from its first row to its
// last). False when `out` refused a write.
bool write_hourly_csv(QIODevice& out, std::span<const HourFigures> hours, SeriesSet set,
                      const QString& note = uncorrected_note());

// One line per day of `days` (each whole: days_of_range).
bool write_daily_csv(QIODevice& out, std::span<const DailyMeans> days, SeriesSet set,
                     const QString& note = uncorrected_note());
