#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "logfile/log_local_time.h"

// Reading the measurement log back: one row at a time or a whole file.

// What one value column of a row holds.
enum class LogFieldKind : std::uint8_t { Number, Missing /* "-" */, Text /* anything else */ };

struct LogRecord {
    qint64 index = 0;
    qint64 msecs_since_epoch = 0;         // Date + Time read as local time (see LogTimeOrder)
    std::array<double, 6> values{};       // quiet NaN unless kinds[i] == Number
    std::array<LogFieldKind, 6> kinds{};  // order: STD PM1.0, PM2.5, PM10, ATM PM1.0, PM2.5, PM10
};
Q_DECLARE_METATYPE(LogRecord)

// Where a row's line lies in its file: [start, end) byte offsets, the line feed included.
struct LogLineSpan {
    qint64 start = 0;
    qint64 end = 0;
};

// Makes LogRecord and QList<LogRecord> known to queued connections between threads.
void register_log_metatypes();

// `line` without its ending; a trailing carriage return is tolerated.
bool is_log_header(QByteArrayView line);
// Whether `start`, a line still missing its end, may yet become the header.
bool could_be_log_header(QByteArrayView start);

inline constexpr int LOG_FIELD_COUNT = 9;

// Where a row's fields lie: field i runs from starts[i] to the byte before starts[i + 1]. Left
// uninitialised until a row is parsed into it: zeroing it costs more than the split itself.
struct LogRowFields {
    const char* line;
    std::array<qsizetype, LOG_FIELD_COUNT + 1> starts;
    QByteArrayView operator[](int i) const {
        return QByteArrayView(line + starts[i], starts[i + 1] - starts[i] - 1);
    }
};

// nullopt when the line is not a row: not 9 fields, or a bad index, date or time. A value that is
// neither "-" nor a finite number is kept as Text. A local time that comes twice when clocks go
// back is read as its first pass.
std::optional<LogRecord> parse_log_row(QByteArrayView line);
// The same for the next row of a file read in order: `order` tells the first and the second pass
// of a repeated hour apart by the rows before. `fields`, if given, gets where the fields lie.
std::optional<LogRecord> parse_log_row(QByteArrayView line, LogTimeOrder& order,
                                       LogRowFields* fields = nullptr);
// The instants a row's date and time can stand for; nullopt when the line is not a row.
std::optional<LocalInstants> log_row_instants(QByteArrayView line);

// Splits bytes as they are appended into complete lines (LF or CRLF, the ending removed). A last
// line without its line feed is held back until the rest of it arrives.
class LogLineSplitter {
public:
    // Calls on_line(QByteArrayView) for every line that `bytes` completes, in order.
    template <typename OnLine>
    void feed(QByteArrayView bytes, OnLine&& on_line) {
        if (bytes.isEmpty()) return;
        const char* next = bytes.data();
        const char* const end = next + bytes.size();
        if (!torn_.isEmpty()) {
            const char* newline = find_newline(next, end);
            if (newline == nullptr) {
                torn_.append(next, end - next);
                return;
            }
            torn_.append(next, newline - next);
            complete_line(torn_, on_line);
            torn_.clear();
            next = newline + 1;
        }
        while (next != end) {
            const char* newline = find_newline(next, end);
            if (newline == nullptr) {
                torn_.append(next, end - next);
                return;
            }
            complete_line(QByteArrayView(next, newline - next), on_line);
            next = newline + 1;
        }
    }

    // Bytes of complete lines seen so far, line endings included.
    qint64 consumed_bytes() const { return consumed_; }
    // The held-back start of a line still missing its line feed.
    QByteArrayView torn_line() const { return torn_; }

private:
    static const char* find_newline(const char* from, const char* end) {
        return static_cast<const char*>(std::memchr(from, '\n', end - from));
    }

    template <typename OnLine>
    void complete_line(QByteArrayView line, OnLine& on_line) {
        consumed_ += line.size() + 1;
        if (!line.isEmpty() && line.back() == '\r') line.chop(1);
        on_line(line);
    }

    QByteArray torn_;
    qint64 consumed_ = 0;
};

// Everything read from one log file.
struct LogReadResult {
    QList<LogRecord> records;
    qint64 skipped_rows = 0;    // lines that are not rows (empty lines are not counted)
    qint64 consumed_bytes = 0;  // offset where the complete lines end: a follower goes on from here
    std::optional<QString> error;  // why the file is not a readable log, in words for the user
    bool cancelled = false;
};

// Reads a whole log into memory (for tests and tools; the programs read through LogFileReader
// as they go). A last line without its line feed is left for a follower.
LogReadResult read_log_file(const QString& path, const std::atomic<bool>* cancel = nullptr);
