#include "logfile/log_tail.h"

#include <QFile>

#include "logfile/log_file_reader.h"

namespace {

// The last row is searched for in the last block only: rows are short, and a block without one
// is no use as the current state anyway.
constexpr qint64 BLOCK_BYTES = 1 << 16;

// Reads the rows of the complete lines of the last `max_bytes` of a log into on_row. An empty
// file, or one with only the header, is a recording that has just begun: no error.
template <typename OnRow>
std::optional<QString> read_end(const QString& path, qint64 max_bytes, qint64& consumed,
                                qint64& skipped, OnRow&& on_row) {
    QFile file(path);
    LogFileReader reader(file);
    // The header is checked by reading the file's first bytes.
    if (!reader.open(0, 512)) return reader.error();
    reader.read_all([](const LogRecord&, const LogLine&) {});
    if (reader.error()) return reader.error();
    consumed = end_of_last_complete_line(file, file.size());
    if (!reader.open(std::max<qint64>(0, consumed - max_bytes), consumed)) return reader.error();
    reader.read_all(on_row);
    skipped = reader.skipped_rows();
    return reader.error();
}

}  // namespace

LogTail read_log_tail(const QString& path) {
    LogTail tail;
    qint64 skipped = 0;
    tail.error = read_end(path, BLOCK_BYTES, tail.consumed_bytes, skipped,
                          [&](const LogRecord& row, const LogLine&) { tail.last_row = row; });
    return tail;
}

LogReadResult read_log_end(const QString& path, qint64 max_bytes) {
    LogReadResult result;
    result.error =
        read_end(path, max_bytes, result.consumed_bytes, result.skipped_rows,
                 [&](const LogRecord& row, const LogLine&) { result.records.append(row); });
    return result;
}
