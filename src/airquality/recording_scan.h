#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "airquality/sensor_health.h"
#include "logfile/log_reader.h"
#include "logfile/log_rollups.h"

class QFile;

// Reading a recording into its rollups and its sensor health, in parts that threads can share,
// and going on from where the last read ended while the recording grows. Each row is read once
// for both.

// What reading a part of a recording gave.
struct ScanOutcome {
    qint64 end_offset = 0;         // where the complete lines read end: the next read goes on here
    std::optional<QString> error;  // not a log, unreadable: in words for the user
    bool cancelled = false;
    LogTimeOrder order;  // the placing of the rows read: a read of the rows after goes on with it
};

// Called with the bytes read since the last call.
using ScanProgress = std::function<void(qint64 bytes)>;

// Reads the complete lines of `file` that start in [begin, end) (end < 0: up to the file's end)
// into `rollups` and `health`. `begin` must be a line start; at 0 the first line must be the
// log's header. A last line without its line feed is left for a later read. The rollups change
// only when the read succeeds. Rows are placed in time after the row before `begin` (see
// LogFileReader::open; `order` saves looking it up).
ScanOutcome scan_log_part(QFile& file, qint64 begin, qint64 end, RecordingRollups& rollups,
                          SensorHealthTracker& health, const std::atomic<bool>* cancel = nullptr,
                          const ScanProgress& progress = {},
                          std::optional<LogTimeOrder> order = std::nullopt);

// Adds rows read on by a follower, `lines[i]` being where rows[i] lies, to the rollups and the
// sensor health of the rows before them.
void append_rows(RecordingRollups& rollups, SensorHealthTracker& health,
                 const QList<LogRecord>& rows, const std::vector<LogLineSpan>& lines);

// Offsets that cut `file` (of `size` bytes) into up to `parts` pieces at line starts, the first
// being 0, none smaller than `min_part_bytes`: a small piece is not worth a thread of its own.
inline constexpr qint64 MIN_LOG_PART_BYTES = 8 << 20;
std::vector<qint64> log_part_starts(QFile& file, qint64 size, int parts,
                                    qint64 min_part_bytes = MIN_LOG_PART_BYTES);

// One recording, read whole: its rollups, its sensor health, where following goes on.
struct ScannedRecording {
    RecordingRollups rollups;
    SensorHealthTracker health;
    qint64 end_offset = 0;
    std::optional<QString> error;
    bool cancelled = false;
};

// Reads a recording on the calling thread, in one part.
ScannedRecording scan_recording(const QString& path, qint64 offset_secs,
                                const std::atomic<bool>* cancel = nullptr);
