#pragma once

#include <QString>
#include <optional>

#include "logfile/log_reader.h"

// The end of a recording that is already there when the bridge starts: its newest row (the
// current state), the row before it (for the interval) and where following takes over.
struct LogTail {
    std::optional<LogRecord> newest;
    std::optional<LogRecord> before_newest;
    qint64 follow_from = 0;  // just past the last complete line; a torn last line is read later
    QString error;           // the system's text if the file could not be read
};

// Reads only the file's last few kilobytes, so a long recording costs no more than a short one.
LogTail read_log_tail(const QString& path);
