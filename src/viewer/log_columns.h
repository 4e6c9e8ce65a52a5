#pragma once

#include <QList>
#include <array>
#include <vector>

#include "logfile/log_reader.h"

// The rows of a log as columns, the form the charts, the summary and the exports read. Rows are
// kept in time order, so a time range is found by binary search; a clock set back (the end of
// summer time) only reorders those rows.
struct LogColumns {
    std::vector<double> seconds;  // seconds since the epoch, of the row's local date and time
    std::vector<qint64> indexes;  // the log's own Index column
    std::array<std::vector<double>, 6> values;  // NaN for "-"

    qsizetype size() const { return static_cast<qsizetype>(seconds.size()); }
    bool empty() const { return seconds.empty(); }
    void clear();
    void reserve(qsizetype rows);

    // Adds one row in its place in time order (after rows of the same second).
    void add(const LogRecord& record);

    // [first, last) of the rows whose time lies in [from, to].
    std::pair<qsizetype, qsizetype> rows_between(double from, double to) const;
};

// A row whose value is neither a number nor "-" cannot be drawn: it is skipped and counted like
// any other malformed row.
bool is_plottable(const LogRecord& record);

// Adds the plottable records and returns how many were skipped.
qsizetype add_records(LogColumns& columns, const QList<LogRecord>& records);
