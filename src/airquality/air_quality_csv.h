#pragma once

#include <QIODevice>
#include <QString>
#include <span>

#include "airquality/daily_means.h"
#include "airquality/hourly_means.h"

// Hourly and daily figures as CSV for spreadsheets: the exact header, one line per hour or day
// (CRLF, as the row export writes), and as the last line "# uncorrected sensor values,
// indicative". Lines are written one by one as they are formatted.

extern const char HOURLY_CSV_HEADER[];
extern const char DAILY_CSV_HEADER[];

// One line per hour of `hours` (sorted by start, hours without rows absent) that starts at
// `from_msecs` or later; the NowCast of each hour takes the hours before it from the same list,
// so earlier hours may be given for it. False when `out` refused a write.
bool write_hourly_csv(QIODevice& out, std::span<const HourlyMeans> hours, SeriesSet set,
                      qint64 offset_secs, qint64 from_msecs = 0);

bool write_daily_csv(QIODevice& out, std::span<const DailyMeans> days, SeriesSet set,
                     qint64 offset_secs);
