#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "airquality/recording_scan.h"
#include "common/closure_queue.h"
#include "common/worker_pool.h"

// Reads the recordings of a history on worker threads, one per core: each from the cache where
// an entry still holds, otherwise from its file, a long file in parts read side by side. The
// newest recording comes first, and of a long one its newest part before the rest. Results and
// progress are reported on the thread that owns the loader; a cancelled or replaced load reports
// nothing more.
class HistoryLoader : public QObject {
    Q_OBJECT
public:
    struct Settings {
        qint64 offset_secs = 0;  // the standard offset rollups are aligned to
        QString cache_folder;    // empty: no cache
    };

    explicit HistoryLoader(QObject* parent = nullptr);
    // Cancels and waits for the workers, which stop within one chunk of reading.
    ~HistoryLoader() override;

    // `paths` newest first. Replaces a load still running.
    void load(const QStringList& paths, const Settings& settings);
    void cancel();
    bool running() const { return run_ != nullptr; }

    // A file is cut into parts of at least this size, read side by side.
    static constexpr qint64 PART_BYTES = 32 << 20;

signals:
    // All of a recording (`complete`), or first only the newest part of a long one.
    void recording_read(const QString& path, const std::shared_ptr<ScannedRecording>& scanned,
                        bool complete);
    void progress(int percent);
    void finished();

private:
    struct Run;
    struct FileJob;
    void start_file(const std::shared_ptr<Run>& run, const QString& path, bool newest);
    void scan_part(const std::shared_ptr<Run>& run, const std::shared_ptr<FileJob>& job,
                   std::size_t part);
    void finish_file(const std::shared_ptr<Run>& run, const std::shared_ptr<FileJob>& job);
    void report(const std::shared_ptr<Run>& run, const QString& path,
                std::shared_ptr<ScannedRecording> scanned, bool complete);
    void count_bytes(const std::shared_ptr<Run>& run, qint64 bytes);

    // Results reach the owner's thread through a queue that ThreadSanitizer can follow.
    ClosureQueue to_owner_;
    std::shared_ptr<Run> run_;
    // Last, so it is destroyed first: its workers are joined while what they use still exists.
    WorkerPool pool_;
};
