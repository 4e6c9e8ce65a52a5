#include "viewer/history_model.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include "logfile/log_folder.h"
#include "logfile/rollup_cache.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Notifications do not reach every file system: a light poll stands behind them.
constexpr int POLL_MS = 500;
// What one event loop turn reads of a recording that grew, so catching up never stalls the
// window.
constexpr qint64 TURN_BYTES = 1 << 20;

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
    connect(&poll_timer_, &QTimer::timeout, this, [this] {
        look_at_folder();
        read_followed();
    });
    next_turn_.setSingleShot(true);
    next_turn_.setInterval(0);
    connect(&next_turn_, &QTimer::timeout, this, &HistoryModel::read_followed);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &HistoryModel::read_followed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &HistoryModel::look_at_folder);
}

HistoryModel::~HistoryModel() = default;

void HistoryModel::set_row_visitor_factory(RowVisitorFactory factory) {
    visitor_factory_ = std::move(factory);
}

void HistoryModel::set_cache_folder(const QString& folder) { cache_folder_ = folder; }

HistoryLoader::Settings HistoryModel::loader_settings() const {
    return {offset_secs_, visitor_factory_, cache_folder_};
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
    next_turn_.stop();
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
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
    if (!followed_.isEmpty()) {
        read_followed();
        watcher_->removePath(followed_);
    }
    followed_ = path;
    history_.set_current(path);
    if (QFileInfo::exists(path)) watcher_->addPath(path);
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
    HistoryRecording* existing = history_.find(path);
    // Rows that arrived while the rest of a long recording was read go on from where it ends.
    const qint64 known_end = existing != nullptr ? existing->end_offset : 0;
    auto recording = std::make_unique<HistoryRecording>();
    recording->path = path;
    recording->rollups = std::move(scanned->rollups);
    recording->visitor = std::move(scanned->visitor);
    recording->end_offset = scanned->end_offset;
    recording->complete = complete;
    const bool newest = path == followed_;
    HistoryRecording& kept = history_.put(std::move(recording));
    if (newest && known_end > kept.end_offset) read_followed();
    emit history_changed();
    if (newest && (complete || known_end == 0)) emit newest_ready();
}

void HistoryModel::read_followed() {
    HistoryRecording* recording = history_.find(followed_);
    // Not read yet: the load reads it to its end.
    if (recording == nullptr) return;
    QFile file(followed_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const qint64 size = file.size();
    if (size < recording->end_offset) {
        // Cut short or written again from the start: its rows are read anew.
        const QString path = followed_;
        QTimer::singleShot(0, this, [this, path] {
            if (path != followed_) return;
            if (HistoryRecording* gone = history_.find(path)) gone->end_offset = 0;
            additions_->load({path}, loader_settings());
        });
        return;
    }
    if (size == recording->end_offset) return;
    const bool had_rows = recording->has_rows();
    const qint64 end = std::min(size, recording->end_offset + TURN_BYTES);
    const ScanOutcome outcome = scan_log_part(file, recording->end_offset, end, recording->rollups,
                                              recording->visitor.get());
    if (outcome.error) {
        emit failed(*outcome.error);
        return;
    }
    if (outcome.end_offset == recording->end_offset) return;
    recording->end_offset = outcome.end_offset;
    history_.recording_grew(*recording, had_rows);
    emit history_changed();
    if (end < size) next_turn_.start();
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
