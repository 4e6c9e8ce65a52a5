#include "viewer/log_view_model.h"

#include <QTimer>

#include "logfile/log_follower.h"

LogViewModel::LogViewModel(QObject* parent) : QObject(parent), load_(new BackgroundLoad(this)) {
    register_log_metatypes();
    connect(load_, &BackgroundLoad::progress, this, &LogViewModel::progress);
    connect(load_, &BackgroundLoad::finished, this, &LogViewModel::on_loaded);
}

LogViewModel::~LogViewModel() { stop_following(); }

void LogViewModel::open(const QString& path) {
    stop_following();
    path_ = path;
    columns_.clear();
    skipped_rows_ = 0;
    emit columns_reset();
    emit skipped_rows_changed(0);
    emit loading_started();
    load_->start(path);
}

void LogViewModel::close() {
    stop_following();
    load_->cancel();
    path_.clear();
    columns_.clear();
    skipped_rows_ = 0;
    emit columns_reset();
    emit skipped_rows_changed(0);
}

void LogViewModel::on_loaded(const std::shared_ptr<LoadedLog>& loaded) {
    if (loaded->error) {
        emit failed(*loaded->error);
        return;
    }
    columns_ = std::move(loaded->columns);
    skipped_rows_ = 0;
    emit columns_reset();
    add_skipped(loaded->skipped_rows);

    follower_ = new LogFollower(LogFollower::OnShrink::ReadFromStart, this);
    connect(follower_, &LogFollower::rows_appended, this, &LogViewModel::on_rows);
    connect(follower_, &LogFollower::rows_skipped, this, &LogViewModel::add_skipped);
    connect(follower_, &LogFollower::file_error, this, &LogViewModel::failed);
    // The follower would read a shrunk file again on this thread; a whole new read on the worker
    // keeps a big file from holding up the window and shows its progress.
    connect(follower_, &LogFollower::restarted, this, [this] {
        stop_following();
        QTimer::singleShot(0, this, [this, path = path_] {
            if (path == path_ && follower_ == nullptr && !loading()) open(path);
        });
    });
    follower_->follow(path_, loaded->consumed_bytes);
}

void LogViewModel::on_rows(const QList<LogRecord>& rows) {
    add_skipped(add_records(columns_, rows));
    emit rows_added();
}

void LogViewModel::add_skipped(qint64 count) {
    if (count == 0) return;
    skipped_rows_ += count;
    emit skipped_rows_changed(skipped_rows_);
}

void LogViewModel::stop_following() {
    if (follower_ == nullptr) return;
    follower_->disconnect(this);
    follower_->stop();
    follower_->deleteLater();
    follower_ = nullptr;
}
