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

LogTail read_log_tail(const QString& path) {
    LogTail tail;
    if (QFileInfo(path).isDir()) {
        tail.error = log_folder_message(path);
        return tail;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tail.error = QFileInfo::exists(path) ? log_unreadable_message(path, file.errorString())
                                             : log_no_such_file_message(path);
        return tail;
    }
    const QByteArray start = file.read(512);
    const qsizetype first_end = start.indexOf('\n');
    const QByteArrayView first_line =
        first_end < 0 ? QByteArrayView(start) : QByteArrayView(start).first(first_end);
    if (first_end < 0 ? !could_be_log_header(first_line) : !is_log_header(first_line)) {
        tail.error = log_not_a_log_message(path, start);
        return tail;
    }
    tail.consumed_bytes = end_of_last_complete_line(file, file.size());
    // The last row is searched for in the last block only: rows are short, and a block without
    // one is no use as the current state anyway.
    const qint64 block_start = std::max<qint64>(0, tail.consumed_bytes - BLOCK_BYTES);
    if (!file.seek(block_start)) return tail;
    const QByteArray block = file.read(tail.consumed_bytes - block_start);
    LogLineSplitter splitter;
    LogTimeOrder order;
    // A block that starts inside the file may start inside a line: its first line is no row.
    bool torn_start = block_start != 0;
    splitter.feed(block, [&](QByteArrayView line) {
        if (std::exchange(torn_start, false) || is_log_header(line)) return;
        // Every row is placed, so a repeated hour is told apart by the rows in the block.
        if (std::optional<LogRecord> row = parse_log_row(line, order)) tail.last_row = row;
    });
    return tail;
}
