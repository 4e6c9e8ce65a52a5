#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <variant>

struct LogGenOptions {
    qint64 rows = 0;
    int interval_secs = 1;
    QDateTime start;  // local time of the first row
    QString out;
};

// The arguments after the program name; an error is one line for stderr. Without --start the
// log ends at `now`.
std::variant<LogGenOptions, QString> parse_log_gen_options(const QStringList& arguments,
                                                           const QDateTime& now);

extern const char* const LOG_GEN_USAGE;
