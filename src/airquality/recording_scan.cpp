#include "airquality/recording_scan.h"

#include <QFile>

#include "logfile/log_file_reader.h"

ScanOutcome scan_log_part(QFile& file, qint64 begin, qint64 end, RecordingRollups& rollups,
                          SensorHealthTracker& health, const std::atomic<bool>* cancel,
                          const ScanProgress& progress, std::optional<LogTimeOrder> order) {
    ScanOutcome outcome;
    outcome.end_offset = begin;
    LogFileReader reader(file);
    if (!reader.open(begin, end, std::move(order))) {
        outcome.error = reader.error();
        return outcome;
    }
    RollupBuilder read(rollups.offset_secs);
    const auto on_row = [&](const LogRecord& row, const LogLine& line) {
        read.add(row, line.start, line.end);
        health.add(row);
    };
    while (reader.read_chunk(on_row)) {
        if (progress) progress(reader.last_chunk_bytes());
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            outcome.cancelled = true;
            return outcome;
        }
    }
    if (reader.error()) {
        outcome.error = reader.error();
        return outcome;
    }
    read.skip_rows(reader.skipped_rows());
    rollups.append(std::move(read).finish());
    outcome.end_offset = reader.end_offset();
    outcome.order = reader.order();
    return outcome;
}

void append_rows(RecordingRollups& rollups, SensorHealthTracker& health,
                 const QList<LogRecord>& rows, const std::vector<LogLineSpan>& lines) {
    RollupBuilder read(rollups.offset_secs);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        read.add(rows[i], lines[i].start, lines[i].end);
        health.add(rows[i]);
    }
    rollups.append(std::move(read).finish());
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
                                const std::atomic<bool>* cancel) {
    ScannedRecording scanned;
    scanned.rollups = RecordingRollups(offset_secs);
    QFile file(path);
    const ScanOutcome outcome = scan_log_part(file, 0, -1, scanned.rollups, scanned.health, cancel);
    scanned.end_offset = outcome.end_offset;
    scanned.error = outcome.error;
    scanned.cancelled = outcome.cancelled;
    return scanned;
}
