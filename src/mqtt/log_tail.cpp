#include "mqtt/log_tail.h"

#include <QFile>

namespace {

// Far more than two rows, however long their fields are.
constexpr qint64 TAIL_BYTES = 64 * 1024;

}  // namespace

LogTail read_log_tail(const QString& path) {
    LogTail tail;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tail.error = file.errorString();
        return tail;
    }
    const qint64 size = file.size();
    const qint64 start = std::max<qint64>(0, size - TAIL_BYTES);
    if (!file.seek(start)) {
        tail.error = file.errorString();
        return tail;
    }
    const QByteArray bytes = file.read(size - start);
    const qsizetype last_newline = bytes.lastIndexOf('\n');
    if (last_newline < 0) {
        tail.follow_from = start;
        return tail;
    }
    tail.follow_from = start + last_newline + 1;

    // Complete lines only, newest first; the first line of a tail that starts mid-file may be
    // cut, so it is not looked at.
    const QList<QByteArray> lines = bytes.left(last_newline).split('\n');
    const qsizetype first_whole = start > 0 ? 1 : 0;
    for (qsizetype i = lines.size() - 1; i >= first_whole; --i) {
        const std::optional<LogRecord> row = parse_log_row(lines[i]);
        if (!row) continue;
        if (!tail.newest) {
            tail.newest = row;
        } else {
            tail.before_newest = row;
            break;
        }
    }
    return tail;
}
