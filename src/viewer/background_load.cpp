#include "viewer/background_load.h"

#include <QThread>

LoadedLog load_log(const QString& path, const std::function<void(int percent)>& progress,
                   const std::atomic<bool>* cancel) {
    int reported = -1;
    const auto on_bytes = [&](qint64 done, qint64 total) {
        if (!progress || total <= 0) return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent != reported) progress(reported = percent);
    };
    LogReadResult read = read_log_file(path, on_bytes, cancel);
    LoadedLog loaded;
    loaded.error = read.error;
    loaded.consumed_bytes = read.consumed_bytes;
    loaded.skipped_rows = read.skipped_rows;
    if (!read.error && !read.cancelled) {
        loaded.skipped_rows += add_records(loaded.columns, read.records);
    }
    return loaded;
}

BackgroundLoad::BackgroundLoad(QObject* parent) : QObject(parent) {}

BackgroundLoad::~BackgroundLoad() { cancel(); }

void BackgroundLoad::start(const QString& path) {
    cancel();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = ++generation_;
    thread_ = QThread::create([this, path, generation, flag = cancel_] {
        auto result = std::make_shared<LoadedLog>(load_log(
            path,
            [this, generation](int percent) {
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, percent] {
                        if (generation == generation_) emit progress(percent);
                    },
                    Qt::QueuedConnection);
            },
            flag.get()));
        if (flag->load()) return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                if (generation != generation_) return;
                end_thread();
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
    thread_->start();
}

void BackgroundLoad::cancel() {
    if (thread_ == nullptr) return;
    cancel_->store(true);
    end_thread();
}

void BackgroundLoad::end_thread() {
    // The reader looks at the flag between chunks, so a cancelled read ends within one chunk.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}
