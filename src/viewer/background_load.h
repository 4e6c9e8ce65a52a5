#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "viewer/log_columns.h"

class QThread;

// What a worker thread made of one log file.
struct LoadedLog {
    LogColumns columns;
    qint64 skipped_rows = 0;
    qint64 consumed_bytes = 0;  // where following the file goes on
    std::optional<QString> error;
};

// Reads and arranges one log on a worker thread, so a big file never holds up the window. Reports
// progress and the result on the thread that started it; a new start() or the end of this object
// cancels a read that is still running.
class BackgroundLoad : public QObject {
    Q_OBJECT
public:
    explicit BackgroundLoad(QObject* parent = nullptr);
    ~BackgroundLoad() override;

    void start(const QString& path);
    void cancel();
    bool running() const { return thread_ != nullptr; }

signals:
    void progress(int percent);
    void finished(const std::shared_ptr<LoadedLog>& result);

private:
    void end_thread();

    QThread* thread_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    quint64 generation_ = 0;
};

// The whole reading of one file, on the calling thread: the worker's body, and the export
// command's reader.
LoadedLog load_log(const QString& path, const std::function<void(int percent)>& progress,
                   const std::atomic<bool>* cancel);
