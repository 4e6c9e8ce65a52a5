#include "logfile/log_follower.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "logfile/log_messages.h"
#include "logfile/log_tail.h"

namespace {

// Notifications do not reach every file system, nor a file created again after removal.
constexpr int POLL_MS = 500;
// What one event loop turn reads at most, so a big file read again does not stall the thread.
constexpr qint64 TURN_BYTES = 1 << 20;
constexpr qint64 CHUNK_BYTES = 1 << 16;

}  // namespace

LogFollower::LogFollower(OnShrink on_shrink, QObject* parent)
    : QObject(parent),
      on_shrink_(on_shrink),
      watcher_(new QFileSystemWatcher(this)),
      poll_timer_(new QTimer(this)),
      next_turn_(new QTimer(this)) {
    register_log_metatypes();
    poll_timer_->setInterval(POLL_MS);
    next_turn_->setSingleShot(true);
    next_turn_->setInterval(0);
    connect(poll_timer_, &QTimer::timeout, this, &LogFollower::read_new_lines);
    connect(next_turn_, &QTimer::timeout, this, &LogFollower::read_new_lines);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LogFollower::read_new_lines);
}

void LogFollower::follow(const QString& path, qint64 start_offset,
                         std::optional<qint64> previous_row_msecs) {
    stop();
    path_ = path;
    consumed_ = std::max<qint64>(0, start_offset);
    identity_.reset();
    caught_up_ = true;
    order_.reset();
    if (previous_row_msecs) order_.follow_row_at(*previous_row_msecs);
    rejected_ = false;
    reported_.clear();
    following_ = true;
    poll_timer_->start();
    // The first look comes from the event loop, so no signal fires inside this call.
    next_turn_->start();
}

void LogFollower::stop() {
    following_ = false;
    poll_timer_->stop();
    next_turn_->stop();
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
}

void LogFollower::report(const QString& message) {
    if (message == reported_) return;
    reported_ = message;
    emit file_error(message);
}

void LogFollower::watch_if_needed() {
    // A removed file drops out of the watcher; it is watched again once it is back.
    if (!watcher_->files().contains(path_)) watcher_->addPath(path_);
}

void LogFollower::read_from_start() {
    rejected_ = false;
    consumed_ = 0;
    order_.reset();
    emit restarted();
}

void LogFollower::handle_shrink(QFile& file, qint64 size) {
    rejected_ = false;
    if (on_shrink_ == OnShrink::ReadFromStart) {
        read_from_start();
        return;
    }
    // Rows up to the new end count as known; a line still being written there will be read
    // once complete.
    consumed_ = end_of_last_complete_line(file, size);
}

void LogFollower::read_new_lines() {
    if (!following_) return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QFileInfo(path_).isDir()   ? log_folder_message(path_)
               : QFileInfo::exists(path_) ? log_unreadable_message(path_, file.errorString())
                                          : log_no_such_file_message(path_));
        return;
    }
    watch_if_needed();
    const std::optional<FileIdentity> identity = open_file_identity(file);
    if (identity_ && identity && *identity != *identity_) {
        identity_ = identity;
        read_from_start();
        // A receiver of restarted() may have stopped or moved this follower.
        if (!following_ || file.fileName() != path_) return;
    }
    if (identity) identity_ = identity;
    const qint64 size = file.size();
    if (size < consumed_) {
        handle_shrink(file, size);
        // A receiver of restarted() may have stopped or moved this follower.
        if (!following_ || file.fileName() != path_) return;
    }
    if (rejected_) return;
    reported_.clear();
    if (size == consumed_ || !file.seek(consumed_)) return;

    LogLineSplitter splitter;
    QList<LogRecord> rows;
    int skipped = 0;
    bool at_file_start = consumed_ == 0;
    QByteArray file_start;
    QByteArray chunk(CHUNK_BYTES, Qt::Uninitialized);
    qint64 read_bytes = 0;
    // A line longer than one turn's budget is read whole, or it would never complete.
    while (!rejected_ && (read_bytes < TURN_BYTES || splitter.consumed_bytes() == 0)) {
        const qint64 got = file.read(chunk.data(), CHUNK_BYTES);
        if (got <= 0) break;
        if (at_file_start && read_bytes == 0) file_start = chunk.left(std::min<qint64>(got, 512));
        read_bytes += got;
        splitter.feed(QByteArrayView(chunk.constData(), got), [&](QByteArrayView line) {
            if (rejected_) return;
            if (at_file_start) {
                at_file_start = false;
                rejected_ = !is_log_header(line);
                return;
            }
            if (line.isEmpty() || is_log_header(line)) return;
            if (std::optional<LogRecord> record = parse_log_row(line, order_)) {
                rows.append(*record);
            } else {
                ++skipped;
            }
        });
    }
    if (at_file_start && !could_be_log_header(splitter.torn_line())) rejected_ = true;
    if (rejected_) {
        report(log_not_a_log_message(path_, file_start));
        return;
    }
    consumed_ += splitter.consumed_bytes();
    caught_up_ = file.pos() >= size;
    if (!rows.isEmpty()) emit rows_appended(rows);
    if (skipped > 0) emit rows_skipped(skipped);
    if (following_ && file.pos() < size) next_turn_->start();
}
