#include "logfile/recording_scan.h"

#include <QFile>
#include <QFileInfo>

#include "logfile/log_messages.h"

namespace {

// Big enough that the per-chunk work vanishes, small enough for frequent progress and cancelling.
constexpr qint64 CHUNK_BYTES = 1 << 20;

}  // namespace

ScanOutcome scan_log_part(QFile& file, qint64 begin, qint64 end, RecordingRollups& rollups,
                          RowVisitor* visitor, const std::atomic<bool>* cancel,
                          const ScanProgress& progress) {
    ScanOutcome outcome;
    outcome.end_offset = begin;
    const QString path = file.fileName();
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        outcome.error = QFileInfo(path).isDir()   ? log_folder_message(path)
                        : QFileInfo::exists(path) ? log_unreadable_message(path, file.errorString())
                                                  : log_no_such_file_message(path);
        return outcome;
    }
    if (!file.seek(begin)) {
        outcome.error = log_unreadable_message(path, file.errorString());
        return outcome;
    }
    RollupBuilder read(rollups.offset_secs);
    LogLineSplitter splitter;
    bool header_due = begin == 0;
    bool not_a_log = false;
    QByteArray file_start;
    qint64 line_start = begin;
    QByteArray chunk(CHUNK_BYTES, Qt::Uninitialized);
    qint64 position = begin;
    for (;;) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            outcome.cancelled = true;
            return outcome;
        }
        qint64 want = CHUNK_BYTES;
        if (end >= 0) want = std::min(want, end - position);
        if (want <= 0) break;
        const qint64 got = file.read(chunk.data(), want);
        if (got < 0) {
            outcome.error = log_unreadable_message(path, file.errorString());
            return outcome;
        }
        if (got == 0) break;
        if (position == 0) file_start = chunk.left(std::min<qint64>(got, 512));
        splitter.feed(QByteArrayView(chunk.constData(), got), [&](QByteArrayView line) {
            const qint64 line_end = begin + splitter.consumed_bytes();
            const qint64 start = line_start;
            line_start = line_end;
            if (not_a_log) return;
            if (header_due) {
                header_due = false;
                not_a_log = !is_log_header(line);
                return;
            }
            if (std::optional<LogRecord> row = parse_log_row(line)) {
                read.add(*row, start, line_end);
                if (visitor != nullptr) visitor->visit(*row);
            } else if (!line.isEmpty() && !is_log_header(line)) {
                // Empty lines and a repeated header are not rows, so they do not count as skipped.
                read.skip_row();
            }
        });
        if (header_due && !could_be_log_header(splitter.torn_line())) not_a_log = true;
        if (not_a_log) {
            outcome.error = log_not_a_log_message(path, file_start);
            return outcome;
        }
        position += got;
        if (progress) progress(got);
    }
    rollups.append(std::move(read).finish());
    outcome.end_offset = begin + splitter.consumed_bytes();
    return outcome;
}

std::vector<qint64> log_part_starts(QFile& file, qint64 size, int parts, qint64 min_part_bytes) {
    std::vector<qint64> starts{0};
    parts = static_cast<int>(std::min<qint64>(parts, size / min_part_bytes));
    for (int i = 1; i < parts; ++i) {
        const qint64 guess = size * i / parts;
        if (guess <= starts.back() || !file.seek(guess)) continue;
        // The line that holds `guess` belongs to the piece before.
        QByteArray probe(4096, Qt::Uninitialized);
        qint64 at = guess;
        for (;;) {
            const qint64 got = file.read(probe.data(), probe.size());
            if (got <= 0) return starts;
            const auto newline = QByteArrayView(probe.constData(), got).indexOf('\n');
            if (newline >= 0) {
                starts.push_back(at + newline + 1);
                break;
            }
            at += got;
        }
    }
    return starts;
}

ScannedRecording scan_recording(const QString& path, qint64 offset_secs,
                                const RowVisitorFactory& visitor_factory,
                                const std::atomic<bool>* cancel) {
    ScannedRecording scanned;
    scanned.rollups = RecordingRollups(offset_secs);
    if (visitor_factory) scanned.visitor = visitor_factory();
    QFile file(path);
    const ScanOutcome outcome =
        scan_log_part(file, 0, -1, scanned.rollups, scanned.visitor.get(), cancel);
    scanned.end_offset = outcome.end_offset;
    scanned.error = outcome.error;
    scanned.cancelled = outcome.cancelled;
    return scanned;
}
