#pragma once

#include <QString>
#include <optional>

#include "logfile/log_reader.h"

// The end of a log without reading all of it: for a program that starts following a recording
// and wants only the newest row and what comes after it.
struct LogTail {
    qint64 consumed_bytes = 0;          // where the complete lines end: follow from here
    std::optional<LogRecord> last_row;  // the last complete line that is a row
    std::optional<QString> error;       // missing, a folder, unreadable or not a log
};

// An empty file, or one with only the header, is a recording that has just begun: no error.
LogTail read_log_tail(const QString& path);

// The rows of the last `max_bytes` of a log (all of a smaller one) in file order, up to its last
// complete line: for a program that needs only the recent past of a recording that may have run
// for months. Errors as read_log_tail's.
LogReadResult read_log_end(const QString& path, qint64 max_bytes);
