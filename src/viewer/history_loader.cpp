#include "viewer/history_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>

#include "airquality/rollup_cache.h"

namespace {

// A recording read, copied to be written to the cache once the original is handed on.
std::shared_ptr<ScannedRecording> copy_of(const ScannedRecording& scanned) {
    auto copy = std::make_shared<ScannedRecording>();
    copy->rollups = scanned.rollups;
    copy->health = scanned.health;
    copy->end_offset = scanned.end_offset;
    return copy;
}

}  // namespace

struct HistoryLoader::Run {
    Settings settings;
    std::atomic<bool> cancel{false};
    std::atomic<qint64> bytes_done{0};
    qint64 bytes_total = 0;
    std::atomic<int> files_left{0};
    std::atomic<int> last_percent{-1};
};

// One file read in parts: each part into its own rollups and health, joined in file order by
// whichever worker finishes the last part.
struct HistoryLoader::FileJob {
    QString path;
    bool newest = false;
    std::optional<RollupCacheKey> key;
    std::vector<qint64> starts;
    std::vector<RecordingRollups> parts;
    // Each made on the thread that reads its part, so parts read side by side do not share a
    // cache line: each is written at every row.
    std::vector<std::unique_ptr<SensorHealthTracker>> health;
    std::vector<ScanOutcome> outcomes;
    std::atomic<int> parts_left{0};
};

HistoryLoader::HistoryLoader(QObject* parent)
    : QObject(parent), pool_(std::max(2, QThread::idealThreadCount())) {}

// The pool, destroyed next, drops the files not started and joins the workers.
HistoryLoader::~HistoryLoader() { cancel(); }

void HistoryLoader::load(const QStringList& paths, const Settings& settings) {
    cancel();
    auto run = std::make_shared<Run>();
    run_ = run;
    run->settings = settings;
    for (const QString& path : paths) run->bytes_total += QFileInfo(path).size();
    run->files_left = static_cast<int>(paths.size());
    if (paths.isEmpty()) {
        to_owner_.submit([this, run] {
            if (run != run_) return;
            run_.reset();
            emit finished();
        });
        return;
    }
    for (int i = 0; i < paths.size(); ++i) {
        pool_.submit(
            [this, run, path = paths[i], newest = i == 0] { start_file(run, path, newest); });
    }
}

void HistoryLoader::cancel() {
    if (run_ == nullptr) return;
    run_->cancel = true;
    run_.reset();
}

void HistoryLoader::start_file(const std::shared_ptr<Run>& run, const QString& path, bool newest) {
    auto job = std::make_shared<FileJob>();
    job->path = path;
    job->newest = newest;
    const Settings& settings = run->settings;
    job->key = rollup_cache_key(path, settings.offset_secs);
    if (run->cancel) {
        finish_file(run, job);
        return;
    }
    if (job->key && !settings.cache_folder.isEmpty()) {
        if (auto cached = load_rollup_cache(settings.cache_folder, *job->key)) {
            count_bytes(run, job->key->size);
            report(run, path, std::make_shared<ScannedRecording>(std::move(*cached)), true);
            if (--run->files_left == 0) report(run, {}, nullptr, true);
            return;
        }
    }
    QFile file(path);
    if (job->key && job->key->size >= 2 * PART_BYTES && file.open(QIODevice::ReadOnly)) {
        job->starts = log_part_starts(file, job->key->size,
                                      static_cast<int>(job->key->size / PART_BYTES), PART_BYTES);
    } else {
        job->starts = {0};
    }
    const std::size_t parts = job->starts.size();
    job->parts.assign(parts, RecordingRollups(settings.offset_secs));
    job->outcomes.resize(parts);
    job->health.resize(parts);
    job->parts_left = static_cast<int>(parts);
    if (parts == 1) {
        scan_part(run, job, 0);
        return;
    }
    // The newest rows first: the view starts on them.
    for (std::size_t i = parts; i-- > 0;) {
        pool_.submit([this, run, job, i] { scan_part(run, job, i); }, newest ? 1 : 0);
    }
}

void HistoryLoader::scan_part(const std::shared_ptr<Run>& run, const std::shared_ptr<FileJob>& job,
                              std::size_t part) {
    QFile file(job->path);
    const bool last = part + 1 == job->starts.size();
    const qint64 end = last ? -1 : job->starts[part + 1];
    job->health[part] = std::make_unique<SensorHealthTracker>();
    job->outcomes[part] =
        scan_log_part(file, job->starts[part], end, job->parts[part], *job->health[part],
                      &run->cancel, [&](qint64 bytes) { count_bytes(run, bytes); });
    const ScanOutcome& outcome = job->outcomes[part];
    if (job->newest && last && part > 0 && !outcome.error && !outcome.cancelled) {
        auto preview = std::make_shared<ScannedRecording>();
        preview->rollups = job->parts[part];
        preview->end_offset = outcome.end_offset;
        report(run, job->path, preview, false);
    }
    if (--job->parts_left == 0) finish_file(run, job);
}

void HistoryLoader::finish_file(const std::shared_ptr<Run>& run,
                                const std::shared_ptr<FileJob>& job) {
    const auto done = [&] {
        if (--run->files_left == 0) report(run, {}, nullptr, true);
    };
    if (run->cancel) {
        done();
        return;
    }
    auto scanned = std::make_shared<ScannedRecording>();
    scanned->rollups = RecordingRollups(run->settings.offset_secs);
    for (const ScanOutcome& outcome : job->outcomes) {
        if (outcome.error && !scanned->error) scanned->error = outcome.error;
    }
    if (!scanned->error && !job->parts.empty()) {
        std::array<std::size_t, ROLLUP_LEVELS> total{};
        for (const RecordingRollups& part : job->parts) {
            for (int i = 0; i < ROLLUP_LEVELS; ++i) total[i] += part.levels[i].buckets.size();
        }
        scanned->rollups = std::move(job->parts[0]);
        for (int i = 0; i < ROLLUP_LEVELS; ++i) {
            scanned->rollups.levels[i].buckets.reserve(with_room_to_grow(total[i]));
        }
        scanned->health = std::move(*job->health[0]);
        for (std::size_t i = 1; i < job->parts.size(); ++i) {
            scanned->rollups.append(job->parts[i]);
            job->parts[i] = RecordingRollups();
            scanned->health.join(*job->health[i]);
            job->health[i].reset();
        }
        scanned->end_offset = job->outcomes.back().end_offset;
        // A recording that changed while it was read is still being written: not for the cache.
        const auto key_after = rollup_cache_key(job->path, run->settings.offset_secs);
        if (job->key && key_after && key_after->size == job->key->size &&
            key_after->mtime_msecs == job->key->mtime_msecs &&
            !run->settings.cache_folder.isEmpty()) {
            // Writing the entry takes longer than copying what it holds: the recording is shown
            // at once, and the entry written from the copy after it.
            const auto to_save = copy_of(*scanned);
            report(run, job->path, std::move(scanned), true);
            done();
            save_rollup_cache(run->settings.cache_folder, *job->key, *to_save);
            return;
        }
    }
    report(run, job->path, std::move(scanned), true);
    done();
}

void HistoryLoader::report(const std::shared_ptr<Run>& run, const QString& path,
                           std::shared_ptr<ScannedRecording> scanned, bool complete) {
    // Without a path: the load is over. Every worker posts its results before it counts its
    // file done, so this comes after all of them.
    to_owner_.submit([this, run, path, scanned = std::move(scanned), complete] {
        if (run != run_) return;
        if (path.isEmpty()) {
            run_.reset();
            emit finished();
            return;
        }
        emit recording_read(path, scanned, complete);
    });
}

void HistoryLoader::count_bytes(const std::shared_ptr<Run>& run, qint64 bytes) {
    const qint64 done = run->bytes_done += bytes;
    if (run->bytes_total <= 0) return;
    const int percent = static_cast<int>(std::min<qint64>(100, done * 100 / run->bytes_total));
    if (run->last_percent.exchange(percent) == percent) return;
    to_owner_.submit([this, run, percent] {
        if (run == run_) emit progress(percent);
    });
}
