#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <optional>

#include "logfile/log_reader.h"

// The one way a log file is read, whole or a byte range of it: opens the file and names what is
// wrong with it, checks the header, splits the lines, places each row in time with LogTimeOrder
// and counts the lines that are not rows. A range that starts inside the file places its rows
// after the row before it, as a reading of the whole file would.

// Where a row's line lies in the file, and the text of its fields.
struct LogLine {
    QByteArrayView text;  // without its ending
    qint64 start = 0;
    qint64 end = 0;  // after its line feed
    const LogRowFields* fields = nullptr;
};

class LogFileReader {
public:
    // Reads `file` (opened here if it is not open yet; not owned).
    explicit LogFileReader(QFile& file);
    explicit LogFileReader(const QString& path);
    LogFileReader(const LogFileReader&) = delete;
    LogFileReader& operator=(const LogFileReader&) = delete;

    // Opens the file if it is not open yet. False, with error(), when it cannot be read.
    bool open_file();
    // Starts a reading of the complete lines from `begin` to `end` (< 0: the file's end). A
    // `begin` inside a line starts with the line after it. From 0, the first line must be the
    // header. `order` (rows before `begin` already placed by the caller, `begin` a line start)
    // saves the look back at the row before. False, with error(), when the file cannot be read.
    bool open(qint64 begin = 0, qint64 end = -1, std::optional<LogTimeOrder> order = std::nullopt);

    // Reads the next chunk; on_row(const LogRecord&, const LogLine&) for every row it completes,
    // in file order. False once the range is read, or on an error.
    template <typename OnRow>
    bool read_chunk(OnRow&& on_row) {
        qint64 got = 0;
        if (!next_chunk(got)) return false;
        splitter_.feed(QByteArrayView(chunk_.constData(), got), [&](QByteArrayView line) {
            const qint64 line_end = begin_ + splitter_.consumed_bytes();
            const qint64 line_start = line_start_;
            line_start_ = line_end;
            if (rejected_) return;
            if (header_due_) {
                header_due_ = false;
                rejected_ = !is_log_header(line);
                return;
            }
            LogRowFields fields;
            if (std::optional<LogRecord> row = parse_log_row(line, order_, &fields)) {
                on_row(*row, LogLine{line, line_start, line_end, &fields});
            } else if (!line.isEmpty() && !is_log_header(line)) {
                // Empty lines and a repeated header are not rows, so they are not counted.
                ++skipped_;
            }
        });
        return after_chunk(got);
    }

    // Reads the whole range; stops early, as cancelled, when `cancel` is set.
    template <typename OnRow>
    void read_all(OnRow&& on_row, const std::atomic<bool>* cancel = nullptr) {
        while (read_chunk(on_row)) {
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
                cancelled_ = true;
                return;
            }
        }
    }

    const std::optional<QString>& error() const { return error_; }
    bool cancelled() const { return cancelled_; }
    // The file held no byte at all (read from 0).
    bool empty_file() const { return empty_file_; }
    qint64 skipped_rows() const { return skipped_; }
    // Where the complete lines read so far end: a later reading goes on here.
    qint64 end_offset() const { return begin_ + splitter_.consumed_bytes(); }
    // Bytes of the last chunk, for progress.
    qint64 last_chunk_bytes() const { return last_chunk_bytes_; }
    // The placing of rows so far: what a later reading of the rows after these starts from.
    const LogTimeOrder& order() const { return order_; }
    qint64 file_size() const { return file_->size(); }
    QFile& file() { return *file_; }

    // Big enough that the per-chunk work vanishes, small enough for frequent progress and
    // cancelling.
    static constexpr qint64 CHUNK_BYTES = 1 << 20;

private:
    bool next_chunk(qint64& got);
    bool after_chunk(qint64 got);
    void fail(const QString& message);

    QFile own_;
    QFile* file_;
    QByteArray chunk_;
    LogLineSplitter splitter_;
    LogTimeOrder order_;
    QByteArray file_start_;
    qint64 begin_ = 0;
    qint64 end_ = -1;
    qint64 position_ = 0;
    qint64 line_start_ = 0;
    qint64 skipped_ = 0;
    qint64 last_chunk_bytes_ = 0;
    bool header_due_ = false;
    bool rejected_ = false;
    bool done_ = true;
    bool cancelled_ = false;
    bool empty_file_ = false;
    std::optional<QString> error_;
};

// The placing of rows after `offset` (a line start) as a reading from the file's start would
// leave it: the row before `offset` is found by looking back, past the rows of an hour that
// comes twice.
LogTimeOrder log_time_order_before(QFile& file, qint64 offset);

// Where the last complete line before `size` ends in an open file: 0 when there is none.
qint64 end_of_last_complete_line(QFile& file, qint64 size);
