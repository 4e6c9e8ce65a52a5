#include <QFile>
#include <QFileInfo>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include "logfile/log_messages.h"
#include "logfile/log_reader.h"
#include "logfile/log_row.h"

namespace {

// Big enough that the per-chunk work vanishes, small enough for frequent progress and cancelling.
constexpr qint64 CHUNK_BYTES = 1 << 20;

// Filling the record list page by page costs more than parsing where page faults are slow (as in
// virtual machines); asking for huge pages cuts their number by 512. Only a hint.
void advise_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (start + bytes) & ~(HUGE_PAGE - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

LogReadResult read_log_file(const QString& path, const LogReadProgress& progress,
                            const std::atomic<bool>* cancel) {
    LogReadResult result;
    const QFileInfo info(path);
    if (info.isDir()) {
        result.error = log_folder_message(path);
        return result;
    }
    if (!info.exists()) {
        result.error = log_no_such_file_message(path);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = log_unreadable_message(path, file.errorString());
        return result;
    }
    const qint64 total = file.size();
    // Rows of small values take 40 to 50 bytes; unused room costs address space only.
    result.records.reserve(total / 32);
    advise_huge_pages(result.records.data(),
                      static_cast<std::size_t>(result.records.capacity()) * sizeof(LogRecord));

    LogLineSplitter splitter;
    LogTimeOrder order;
    bool not_a_log = false;
    QByteArray file_start;
    bool header_seen = false;
    QByteArray chunk(CHUNK_BYTES, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            return result;
        }
        const qint64 got = file.read(chunk.data(), CHUNK_BYTES);
        if (got < 0) {
            result.error = log_unreadable_message(path, file.errorString());
            return result;
        }
        if (got == 0) break;
        if (done == 0) file_start = chunk.left(std::min<qint64>(got, 512));
        splitter.feed(QByteArrayView(chunk.constData(), got), [&](QByteArrayView line) {
            if (not_a_log) return;
            if (!header_seen) {
                header_seen = true;
                not_a_log = !is_log_header(line);
                return;
            }
            // Empty lines and a repeated header are not rows, so they do not count as skipped.
            if (line.isEmpty() || is_log_header(line)) return;
            if (std::optional<LogRecord> record = parse_log_row(line, order)) {
                result.records.append(*record);
            } else {
                ++result.skipped_rows;
            }
        });
        if (!header_seen && !could_be_log_header(splitter.torn_line())) {
            not_a_log = true;
        }
        if (not_a_log) {
            result.records.clear();
            result.error = log_not_a_log_message(path, file_start);
            return result;
        }
        done += got;
        if (progress) progress(done, std::max(total, done));
    }
    if (done == 0) {
        result.error = log_empty_message(path);
        return result;
    }
    result.consumed_bytes = splitter.consumed_bytes();
    return result;
}
