#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

#include "logfile/log_reader.h"
#include "viewer/history.h"

// The rows of a time range as CSV for spreadsheets (RFC 4180): a header, then Index, the local
// date and time in ISO 8601 (as the log holds it, without a zone) and the six values; "-" and
// text give an empty cell. Lines end in CRLF. Rows are streamed from the recordings' files, one
// recording after another in the order they start, through a buffer of fixed size: nothing of a
// history is copied whole.

// The header line, CRLF included.
QByteArray csv_header();

// Appends the CSV line of a log row to `out`; false when its time lies outside
// [from_msecs, to_msecs].
bool append_csv_row(const LogRecord& row, const LogRowFields& fields, qint64 from_msecs,
                    qint64 to_msecs, QByteArray& out);

// Where the rows of a range lie: a recording's bytes to read.
struct CsvSource {
    QString path;
    qint64 begin = 0;
    qint64 end = 0;
};

// Worked out on the thread that owns the history, so the writer never touches it.
std::vector<CsvSource> csv_sources(const History& history, qint64 from_msecs, qint64 to_msecs);

// The recordings among `paths` that hold rows, whole, in the order they start: rows written
// straight from the files need no rollups, so a first export reads each file once. A file that
// is no readable log is the error when `stop_at_error`, otherwise it is left out.
struct CsvFiles {
    std::vector<CsvSource> sources;
    std::optional<QString> error;
};
CsvFiles csv_sources_of_files(const QStringList& paths, bool stop_at_error);

// Writes the header and the rows of [from_msecs, to_msecs] to `out`. nullopt when all was
// written; otherwise the reason (a failed read starts with the recording's path). Stops early,
// with a reason, when `cancel` is set.
std::optional<QString> write_csv(QIODevice& out, const std::vector<CsvSource>& sources,
                                 qint64 from_msecs, qint64 to_msecs,
                                 const std::atomic<bool>* cancel = nullptr);
