#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "logfile/pm_reading.h"

// The text of the measurement log: file name, header and rows. Pure functions, so the exact
// bytes of a log can be checked without threads or files.

// The text line ending of the platform the program runs on.
QByteArray log_line_ending();

// "pm_log_YYYYMMDD_HHMMSS.txt" for a recording that starts at `start`.
QString log_file_name(const QDateTime& start);

// The log file of a recording: the literal "Desktop" folder inside `home`, never a desktop
// location configured elsewhere.
QString log_file_path(const QString& home, const QDateTime& start);

// A device value as it goes into its column: a tab, carriage return or line feed inside it
// would split the row into the wrong columns or lines, so each becomes one space.
QString log_field_text(const QString& value);

// The header line, line ending included.
QByteArray log_header_line();

// One row: index, date and time of one instant, the six values; line ending included.
QByteArray log_row_line(int index, const QDateTime& at, const PMReading& values);
