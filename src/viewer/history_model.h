#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "logfile/log_follower.h"
#include "viewer/history.h"
#include "viewer/history_loader.h"

class QFileSystemWatcher;

// The history being viewed: every recording of a folder (or one file), read on worker threads,
// newest first, then followed: the newest recording as the monitor appends to it (by LogFollower,
// which reads a shrunk or replaced file as new), and the folder for recordings that start. Lives on
// the UI thread; only rollups are kept.
class HistoryModel : public QObject {
    Q_OBJECT
public:
    explicit HistoryModel(QObject* parent = nullptr);
    ~HistoryModel() override;

    // Where rollups of finished recordings are kept; empty: nowhere. Default:
    // rollup_cache_folder().
    void set_cache_folder(const QString& folder);

    // A folder opens every pm_log_*.txt in it; a file opens that recording alone.
    void open(const QString& path);
    void close();

    QString path() const { return path_; }
    bool is_folder() const { return folder_mode_; }
    const History& history() const { return history_; }
    bool loading() const { return loader_->running(); }
    // Files named like recordings that are not logs, with the reason for each.
    const QStringList& skipped_files() const { return skipped_files_; }
    // The recording whose new rows are read as they come; empty while there is none.
    QString followed_path() const { return followed_; }
    qint64 offset_secs() const { return offset_secs_; }

    // The hourly sums of [from, to] on a lane, from the rollups (see History::hourly_sums).
    std::vector<PeriodSums> hourly_sums(qint64 from_msecs, qint64 to_msecs, int lane = 0) const {
        return history_.hourly_sums(from_msecs, to_msecs, lane);
    }

signals:
    void loading_started();
    void progress(int percent);
    // Everything was replaced: the view starts over.
    void history_reset();
    // The newest recording can be drawn (all of it, or first its newest part).
    void newest_ready();
    // A recording was read, replaced or grew.
    void history_changed();
    void loading_finished();
    // A file could not be read; in a folder it is skipped and counted instead.
    void failed(const QString& message);

private:
    void on_recording_read(const QString& path, const std::shared_ptr<ScannedRecording>& scanned,
                           bool complete);
    void on_additions_finished();
    void look_at_folder();
    void follow(const QString& path);
    void start_following(const HistoryRecording& recording);
    void on_followed_rows(const QList<LogRecord>& rows);
    void on_followed_restarted();
    HistoryLoader::Settings loader_settings() const;
    // The recordings of the folder, the one written to most recently first.
    QStringList recordings_in_folder() const;

    HistoryLoader* loader_;
    HistoryLoader* additions_;     // recordings that start while the history is open
    QFileSystemWatcher* watcher_;  // the folder
    QTimer poll_timer_;
    LogFollower* follower_;  // the newest recording
    QString cache_folder_;
    QString path_;
    bool folder_mode_ = false;
    qint64 offset_secs_ = 0;
    History history_;
    QStringList skipped_files_;
    QSet<QString> known_files_;  // every recording path seen, read or not
    QStringList pending_additions_;
    QString followed_;
    qint64 folder_mtime_ = 0;
};
