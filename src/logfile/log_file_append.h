#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Appends one row to a log file, opening and closing the file for it; a file that is missing or
// empty gets the header first. Either the whole row lands or the file is left as it was, so a
// write that fails half-way (disk full) never leaves a partial line for the next row to join;
// should the file end inside a line all the same, the row starts on a line of its own. A row is
// on the disk (fdatasync) before it counts as written.
struct LogAppendOutcome {
    bool row_written = false;
    std::optional<QString> error;  // the system's error text of whatever failed
    // Set when the file could not be brought back after a failed row: its bytes stay in it.
    std::optional<QString> restore_error;
};

// A failing sync or close after a whole row was written still counts the row: it is in the file.
LogAppendOutcome append_log_row(const QString& path, const QByteArray& row);
