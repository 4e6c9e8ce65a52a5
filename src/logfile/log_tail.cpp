#include "logfile/log_tail.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "logfile/log_messages.h"

namespace {

constexpr qint64 BLOCK_BYTES = 1 << 16;

}  // namespace

qint64 end_of_last_complete_line(QFile& file, qint64 size) {
    qint64 end = size;
    while (end > 0) {
        const qint64 start = std::max<qint64>(0, end - BLOCK_BYTES);
        if (!file.seek(start)) return 0;
        const QByteArray block = file.read(end - start);
        const qsizetype newline = block.lastIndexOf('\n');
        if (newline >= 0) return start + newline + 1;
        end = start;
    }
    return 0;
}

namespace {

// Opens a log and checks its first line; the error when it is no readable log.
std::optional<QString> open_log(QFile& file) {
    const QString path = file.fileName();
    if (QFileInfo(path).isDir()) return log_folder_message(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QFileInfo::exists(path) ? log_unreadable_message(path, file.errorString())
                                       : log_no_such_file_message(path);
    }
    const QByteArray start = file.read(512);
    const qsizetype first_end = start.indexOf('\n');
    const QByteArrayView first_line =
        first_end < 0 ? QByteArrayView(start) : QByteArrayView(start).first(first_end);
    if (first_end < 0 ? !could_be_log_header(first_line) : !is_log_header(first_line)) {
        return log_not_a_log_message(path, start);
    }
    return std::nullopt;
}

// Calls on_row for every row between `from` and `to`, placed in time in file order. A part that
// starts inside the file may start inside a line: its first line is no row.
template <typename OnRow>
bool read_rows(QFile& file, qint64 from, qint64 to, qint64& skipped, OnRow&& on_row) {
    if (!file.seek(from)) return false;
    const QByteArray block = file.read(to - from);
    LogLineSplitter splitter;
    LogTimeOrder order;
    bool torn_start = from != 0;
    splitter.feed(block, [&](QByteArrayView line) {
        if (std::exchange(torn_start, false) || line.isEmpty() || is_log_header(line)) return;
        if (std::optional<LogRecord> row = parse_log_row(line, order)) {
            on_row(*row);
        } else {
            ++skipped;
        }
    });
    return true;
}

}  // namespace

LogTail read_log_tail(const QString& path) {
    LogTail tail;
    QFile file(path);
    if ((tail.error = open_log(file))) return tail;
    tail.consumed_bytes = end_of_last_complete_line(file, file.size());
    // The last row is searched for in the last block only: rows are short, and a block without
    // one is no use as the current state anyway. Every row of the block is placed, so a repeated
    // hour is told apart by the rows before the last.
    qint64 skipped = 0;
    read_rows(file, std::max<qint64>(0, tail.consumed_bytes - BLOCK_BYTES), tail.consumed_bytes,
              skipped, [&](const LogRecord& row) { tail.last_row = row; });
    return tail;
}

LogReadResult read_log_end(const QString& path, qint64 max_bytes) {
    LogReadResult result;
    QFile file(path);
    if ((result.error = open_log(file))) return result;
    result.consumed_bytes = end_of_last_complete_line(file, file.size());
    const qint64 from = std::max<qint64>(0, result.consumed_bytes - max_bytes);
    if (!read_rows(file, from, result.consumed_bytes, result.skipped_rows,
                   [&](const LogRecord& row) { result.records.append(row); })) {
        result.error = log_unreadable_message(path, file.errorString());
    }
    return result;
}
