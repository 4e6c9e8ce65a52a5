#include "logfile/log_follower.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include "logfile/log_file_reader.h"

namespace {

// Notifications do not reach every file system, nor a file created again after removal.
constexpr int POLL_MS = 500;
// What one event loop turn reads at most, so a big file read again does not stall the thread.
constexpr qint64 TURN_BYTES = 1 << 20;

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
    // Without the row before, the reader looks it up in the file.
    if (previous_row_msecs || consumed_ == 0) {
        order_.emplace();
        if (previous_row_msecs) order_->follow_row_at(*previous_row_msecs);
    }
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
    order_.emplace();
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
    order_.reset();
}

void LogFollower::read_new_lines() {
    if (!following_) return;
    LogFileReader reader(path_);
    if (!reader.open_file()) {
        report(*reader.error());
        return;
    }
    QFile& file = reader.file();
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
    if (size == consumed_) return;

    if (!reader.open(consumed_, -1, order_)) {
        report(*reader.error());
        return;
    }
    QList<LogRecord> rows;
    lines_.clear();
    const auto on_row = [&](const LogRecord& row, const LogLine& line) {
        rows.append(row);
        lines_.push_back({line.start, line.end});
    };
    qint64 read_bytes = 0;
    // A line longer than one turn's budget is read whole, or it would never complete.
    while ((read_bytes < TURN_BYTES || reader.end_offset() == consumed_) &&
           reader.read_chunk(on_row)) {
        read_bytes += reader.last_chunk_bytes();
    }
    if (reader.error()) {
        // A file that does not start with the header is read again only once replaced.
        rejected_ = consumed_ == 0;
        report(*reader.error());
        return;
    }
    consumed_ = reader.end_offset();
    order_ = reader.order();
    // Against the size now: a file still being written while it was read is not caught up.
    const qint64 size_now = file.size();
    caught_up_ = file.pos() >= size_now;
    const qint64 skipped = reader.skipped_rows();
    if (!rows.isEmpty()) emit rows_appended(rows);
    if (skipped > 0) emit rows_skipped(static_cast<int>(skipped));
    if (following_ && file.pos() < size_now) next_turn_->start();
}
