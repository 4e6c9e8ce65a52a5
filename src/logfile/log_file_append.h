#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Appends one row to a log file, opening and closing the file for it; a file that is missing or
// empty gets the header first. Either the whole row lands or the file is left as it was, so a
// write that fails half-way (disk full) never leaves a partial line for the next row to join.
struct LogAppendOutcome {
    bool row_written = false;
    std::optional<QString> error;  // the system's error text of whatever failed
};

// A failing close after a whole row was written still counts the row: it is in the file.
LogAppendOutcome append_log_row(const QString& path, const QByteArray& row);
