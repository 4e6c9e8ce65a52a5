#include "viewer/history_model.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>

#include "airquality/rollup_cache.h"
#include "logfile/log_folder.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Notifications do not reach every file system: a light poll of the folder stands behind them.
constexpr int POLL_MS = 500;

qint64 modification_msecs(const QString& path) {
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

// Reading leaves freed blocks behind in the allocator; a history kept open for weeks should not
// hold them.
void give_back_freed_memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

HistoryModel::HistoryModel(QObject* parent)
    : QObject(parent),
      loader_(new HistoryLoader(this)),
      additions_(new HistoryLoader(this)),
      watcher_(new QFileSystemWatcher(this)),
      follower_(new LogFollower(LogFollower::OnShrink::ReadFromStart, this)),
      cache_folder_(rollup_cache_folder()) {
    connect(loader_, &HistoryLoader::recording_read, this, &HistoryModel::on_recording_read);
    connect(loader_, &HistoryLoader::progress, this, &HistoryModel::progress);
    connect(loader_, &HistoryLoader::finished, this, [this] {
        give_back_freed_memory();
        emit loading_finished();
        look_at_folder();
    });
    connect(additions_, &HistoryLoader::recording_read, this, &HistoryModel::on_recording_read);
    connect(additions_, &HistoryLoader::finished, this, &HistoryModel::on_additions_finished);
    poll_timer_.setInterval(POLL_MS);
    connect(&poll_timer_, &QTimer::timeout, this, &HistoryModel::look_at_folder);
    connect(follower_, &LogFollower::rows_appended, this, &HistoryModel::on_followed_rows);
    connect(follower_, &LogFollower::restarted, this, &HistoryModel::on_followed_restarted);
    connect(follower_, &LogFollower::rows_skipped, this, [this](int count) {
        if (HistoryRecording* recording = history_.find(followed_)) {
            recording->rollups.skipped_rows += count;
            emit history_changed();
        }
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &HistoryModel::look_at_folder);
}

HistoryModel::~HistoryModel() = default;

void HistoryModel::set_cache_folder(const QString& folder) { cache_folder_ = folder; }

HistoryLoader::Settings HistoryModel::loader_settings() const {
    return {offset_secs_, cache_folder_};
}

QStringList HistoryModel::recordings_in_folder() const {
    QList<LogFileEntry> entries = list_log_files(path_);
    sort_most_recent_first(entries);
    QStringList paths;
    for (const LogFileEntry& entry : entries) paths << QFileInfo(entry.path).absoluteFilePath();
    return paths;
}

void HistoryModel::open(const QString& path) {
    close();
    path_ = QFileInfo(path).absoluteFilePath();
    folder_mode_ = QFileInfo(path_).isDir();
    offset_secs_ = standard_offset_secs();
    const QStringList paths = folder_mode_ ? recordings_in_folder() : QStringList{path_};
    for (const QString& recording : paths) known_files_.insert(recording);
    if (folder_mode_) {
        watcher_->addPath(path_);
        folder_mtime_ = modification_msecs(path_);
        if (const std::optional<LogFileEntry> current = most_recent_log_in(path_)) {
            follow(QFileInfo(current->path).absoluteFilePath());
        }
    } else {
        follow(path_);
    }
    poll_timer_.start();
    emit history_reset();
    emit loading_started();
    loader_->load(paths, loader_settings());
}

void HistoryModel::close() {
    loader_->cancel();
    additions_->cancel();
    poll_timer_.stop();
    follower_->stop();
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    history_.clear();
    skipped_files_.clear();
    known_files_.clear();
    pending_additions_.clear();
    followed_.clear();
    history_.set_current({});
    path_.clear();
    give_back_freed_memory();
    emit history_reset();
}

void HistoryModel::follow(const QString& path) {
    if (followed_ == path) return;
    // The rows the last one got before the new one started.
    if (!followed_.isEmpty()) follower_->catch_up();
    follower_->stop();
    followed_ = path;
    history_.set_current(path);
    // One not read yet is followed once the load has read it.
    if (const HistoryRecording* recording = history_.find(path)) start_following(*recording);
}

void HistoryModel::start_following(const HistoryRecording& recording) {
    follower_->follow(
        recording.path, recording.end_offset,
        recording.has_rows() ? std::optional(recording.rollups.last_row_msecs) : std::nullopt);
}

void HistoryModel::on_recording_read(const QString& path,
                                     const std::shared_ptr<ScannedRecording>& scanned,
                                     bool complete) {
    if (scanned->error) {
        if (!folder_mode_) {
            emit failed(*scanned->error);
            return;
        }
        skipped_files_ << *scanned->error;
        if (path == followed_) {
            // The newest file is no recording: the newest one that is gets followed instead.
            followed_.clear();
            history_.set_current({});
            const HistoryRecording* newest = history_.newest();
            if (newest != nullptr) follow(newest->path);
        }
        emit history_changed();
        return;
    }
    const HistoryRecording* existing = history_.find(path);
    const qint64 known_end = existing != nullptr ? existing->end_offset : 0;
    auto recording = std::make_unique<HistoryRecording>();
    recording->path = path;
    recording->rollups = std::move(scanned->rollups);
    recording->health = std::move(scanned->health);
    recording->end_offset = scanned->end_offset;
    recording->complete = complete;
    const bool newest = path == followed_;
    HistoryRecording& kept = history_.put(std::move(recording));
    // Rows that arrived while it was read are read on from where the reading ended.
    if (newest) start_following(kept);
    emit history_changed();
    if (newest && (complete || known_end == 0)) emit newest_ready();
}

void HistoryModel::on_followed_rows(const QList<LogRecord>& rows) {
    HistoryRecording* recording = history_.find(followed_);
    if (recording == nullptr) return;
    const bool had_rows = recording->has_rows();
    const auto& minutes = recording->rollups.level(RollupResolution::Minute).buckets;
    if (!minutes.empty() && std::any_of(rows.begin(), rows.end(), [&](const LogRecord& row) {
            return row.msecs_since_epoch < minutes.back().start_msecs;
        })) {
        history_.rows_placed_earlier();
    }
    append_rows(recording->rollups, recording->health, rows, follower_->row_lines());
    recording->end_offset = follower_->consumed_bytes();
    history_.recording_grew(*recording, had_rows);
    emit history_changed();
}

void HistoryModel::on_followed_restarted() {
    // Cut short or replaced: its rows are read anew, and followed again from where that ends.
    follower_->stop();
    if (HistoryRecording* gone = history_.find(followed_)) gone->end_offset = 0;
    additions_->load({followed_}, loader_settings());
}

void HistoryModel::look_at_folder() {
    if (!folder_mode_ || loader_->running()) return;
    const qint64 mtime = modification_msecs(path_);
    // A file made within the same millisecond as the last look leaves the time as it was: a
    // folder changed moments ago is listed again.
    const bool settled = QDateTime::currentMSecsSinceEpoch() - mtime > 2000;
    if (mtime == folder_mtime_ && settled && !watcher_->directories().isEmpty()) return;
    folder_mtime_ = mtime;
    if (watcher_->directories().isEmpty()) watcher_->addPath(path_);
    QStringList added;
    for (const QString& recording : recordings_in_folder()) {
        if (known_files_.contains(recording)) continue;
        known_files_.insert(recording);
        added << recording;
    }
    if (added.isEmpty()) return;
    // The one written to most recently is the one to follow: a recording that starts now.
    if (const std::optional<LogFileEntry> current = most_recent_log_in(path_)) {
        follow(QFileInfo(current->path).absoluteFilePath());
    }
    pending_additions_ += added;
    if (!additions_->running()) on_additions_finished();
}

void HistoryModel::on_additions_finished() {
    if (pending_additions_.isEmpty()) return;
    const QStringList paths = pending_additions_;
    pending_additions_.clear();
    additions_->load(paths, loader_settings());
}
