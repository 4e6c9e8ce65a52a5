#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "logfile/log_folder.h"
#include "logfile/log_reader.h"

class QFile;
class QFileSystemWatcher;
class QTimer;

// Follows a log that the monitor appends to, opening and closing the file for every row: reads
// only what was added since the last look, and only complete lines. Changes are noticed through
// the file system's notifications, and by a slow poll where those do not come (some file
// systems, a file that was removed and created again). A file replaced under the same name (a
// restored backup, an editor's save by rename) is told by its identity and read from its start.
// Lives in one thread; call follow() and stop() from there.
class LogFollower : public QObject {
    Q_OBJECT
public:
    // What to do when the file gets shorter than what was already read.
    enum class OnShrink { ReadFromStart, FollowFromNewEnd };
    Q_ENUM(OnShrink)

    explicit LogFollower(OnShrink on_shrink, QObject* parent = nullptr);

    // `start_offset`: where the complete lines already known end (0 for a file not read yet);
    // `previous_row_msecs`: the time of the last row before it, which places the rows after it
    // across a repeated hour (see LogTimeOrder); without it, the row is looked up in the file.
    void follow(const QString& path, qint64 start_offset,
                std::optional<qint64> previous_row_msecs = std::nullopt);
    void stop();

    QString path() const { return path_; }
    // Where the complete lines read so far end.
    qint64 consumed_bytes() const { return consumed_; }
    // Whether the rows of the latest rows_appended() reached the end of the file, so the last of
    // them is the newest row; false while a backlog is still being read turn by turn.
    bool caught_up() const { return caught_up_; }

    // Where the lines of the rows of the latest rows_appended() lie in the file, in the same
    // order. Valid while that signal is handled.
    const std::vector<LogLineSpan>& row_lines() const { return lines_; }
    // Reads what was added now, not at the next notification or poll.
    void catch_up() { read_new_lines(); }

signals:
    // New complete rows, in file order; a malformed one is left out and counted.
    void rows_appended(const QList<LogRecord>& rows);
    void rows_skipped(int count);
    // The file is read again from its start: it was replaced by another file under the same name
    // (another file identity), or it shrank (ReadFromStart).
    void restarted();
    // Reported once for each new trouble: the file is missing, unreadable or not a log.
    void file_error(const QString& message);

private:
    void read_new_lines();
    void handle_shrink(QFile& file, qint64 size);
    void read_from_start();
    void report(const QString& message);
    void watch_if_needed();

    const OnShrink on_shrink_;
    QFileSystemWatcher* watcher_;
    QTimer* poll_timer_;
    QTimer* next_turn_;  // goes on with a long read in the next event loop turn
    QString path_;
    qint64 consumed_ = 0;
    std::optional<FileIdentity> identity_;  // of the file being read, once opened
    std::optional<LogTimeOrder> order_;     // unset: looked up in the file at the next read
    std::vector<LogLineSpan> lines_;
    bool caught_up_ = true;
    bool following_ = false;
    // The file does not start with the header: nothing is read until it is replaced.
    bool rejected_ = false;
    QString reported_;
};
