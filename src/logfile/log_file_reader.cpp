#include "logfile/log_file_reader.h"

#include <QFileInfo>

#include "logfile/log_messages.h"

namespace {

// Ranges smaller than this are read through a buffer of their own size: a followed recording
// reads a row or two at a time.
constexpr qint64 SMALL_CHUNK_BYTES = 4096;
// How far back the row before a range is looked for: past an hour that comes twice at one row a
// second, and then some.
constexpr qint64 LOOK_BACK_BYTES = 4 << 20;
constexpr qint64 FIRST_LOOK_BACK_BYTES = 4096;

// `offset` if a line starts there, otherwise where the next line starts (the file's end when
// none does); nullopt when the file cannot be read.
std::optional<qint64> line_start_from(QFile& file, qint64 offset) {
    char before = '\n';
    if (!file.seek(offset - 1) || file.read(&before, 1) != 1) return std::nullopt;
    if (before == '\n') return offset;
    QByteArray block(SMALL_CHUNK_BYTES, Qt::Uninitialized);
    for (qint64 at = offset;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0) return std::nullopt;
        if (got == 0) return at;
        const qsizetype newline = QByteArrayView(block.constData(), got).indexOf('\n');
        if (newline >= 0) return at + newline + 1;
        at += got;
    }
}

}  // namespace

LogFileReader::LogFileReader(QFile& file) : file_(&file) {}

LogFileReader::LogFileReader(const QString& path) : own_(path), file_(&own_) {}

void LogFileReader::fail(const QString& message) {
    error_ = message;
    done_ = true;
}

bool LogFileReader::open_file() {
    if (file_->isOpen()) return true;
    // A followed file is opened at every row: the reason is looked up only when it fails.
    if (file_->open(QIODevice::ReadOnly)) return true;
    const QString path = file_->fileName();
    const QFileInfo info(path);
    fail(info.isDir()    ? log_folder_message(path)
         : info.exists() ? log_unreadable_message(path, file_->errorString())
                         : log_no_such_file_message(path));
    return false;
}

bool LogFileReader::open(qint64 begin, qint64 end, std::optional<LogTimeOrder> order) {
    error_.reset();
    cancelled_ = false;
    empty_file_ = false;
    rejected_ = false;
    skipped_ = 0;
    last_chunk_bytes_ = 0;
    splitter_ = LogLineSplitter();
    file_start_.clear();
    done_ = true;
    begin_ = position_ = line_start_ = std::max<qint64>(0, begin);
    end_ = end;
    if (!open_file()) return false;
    const QString path = file_->fileName();
    header_due_ = begin_ == 0;
    if (begin_ > 0 && !order) {
        // A range may be asked for by a guess at a place in the file: it starts with a line.
        const std::optional<qint64> start = line_start_from(*file_, begin_);
        if (!start) {
            fail(log_unreadable_message(path, file_->errorString()));
            return false;
        }
        begin_ = position_ = line_start_ = *start;
        if (end_ >= 0 && end_ < begin_) end_ = begin_;
        order_ = log_time_order_before(*file_, begin_);
    } else {
        order_ = order ? *order : LogTimeOrder();
    }
    if (!file_->seek(begin_)) {
        fail(log_unreadable_message(path, file_->errorString()));
        return false;
    }
    const qint64 range = (end_ >= 0 ? end_ : file_->size()) - begin_;
    const qint64 chunk = std::clamp(range, SMALL_CHUNK_BYTES, CHUNK_BYTES);
    if (chunk_.size() < chunk) chunk_ = QByteArray(chunk, Qt::Uninitialized);
    done_ = false;
    return true;
}

bool LogFileReader::next_chunk(qint64& got) {
    if (done_) return false;
    qint64 want = chunk_.size();
    if (end_ >= 0) want = std::min(want, end_ - position_);
    if (want <= 0) {
        done_ = true;
        return false;
    }
    got = file_->read(chunk_.data(), want);
    if (got < 0) {
        fail(log_unreadable_message(file_->fileName(), file_->errorString()));
        return false;
    }
    if (got == 0) {
        done_ = true;
        empty_file_ = position_ == 0;
        return false;
    }
    if (position_ == 0) file_start_ = chunk_.left(std::min<qint64>(got, 512));
    return true;
}

bool LogFileReader::after_chunk(qint64 got) {
    position_ += got;
    last_chunk_bytes_ = got;
    if (header_due_ && !could_be_log_header(splitter_.torn_line())) rejected_ = true;
    if (rejected_) {
        fail(log_not_a_log_message(file_->fileName(), file_start_));
        return false;
    }
    return true;
}

LogTimeOrder log_time_order_before(QFile& file, qint64 offset) {
    for (qint64 back = FIRST_LOOK_BACK_BYTES; offset > 0; back *= 4) {
        const qint64 from = std::max<qint64>(0, offset - back);
        const std::optional<qint64> line = from > 0 ? line_start_from(file, from) : 0;
        if (!line) return {};
        // The last row before `offset` whose time comes once anchors the rows after it.
        LogFileReader look(file);
        std::optional<qint64> anchor;
        qint64 first_row = -1;
        if (!look.open(std::min(*line, offset), offset, LogTimeOrder())) return {};
        look.read_all([&](const LogRecord&, const LogLine& line) {
            if (first_row < 0) first_row = line.start;
            const std::optional<LocalInstants> instants = log_row_instants(line.text);
            if (instants && !instants->repeated()) anchor = line.start;
        });
        if (anchor || from == 0 || back >= LOOK_BACK_BYTES) {
            if (first_row < 0) return {};
            LogFileReader place(file);
            if (!place.open(anchor.value_or(first_row), offset, LogTimeOrder())) return {};
            place.read_all([](const LogRecord&, const LogLine&) {});
            return place.order();
        }
    }
    return {};
}

qint64 end_of_last_complete_line(QFile& file, qint64 size) {
    constexpr qint64 BLOCK_BYTES = 1 << 16;
    qint64 end = size;
    while (end > 0) {
        const qint64 start = std::max<qint64>(0, end - BLOCK_BYTES);
        if (!file.seek(start)) return 0;
        const QByteArray block = file.read(end - start);
        const qsizetype newline = block.lastIndexOf('\n');
        if (newline >= 0) return start + newline + 1;
        end = start;
    }
    return 0;
}

LogReadResult read_log_file(const QString& path, const std::atomic<bool>* cancel) {
    LogReadResult result;
    LogFileReader reader(path);
    if (reader.open()) {
        reader.read_all([&](const LogRecord& row, const LogLine&) { result.records.append(row); },
                        cancel);
    }
    result.error = reader.error();
    if (!result.error && reader.empty_file()) result.error = log_empty_message(path);
    if (result.error) result.records.clear();
    result.cancelled = reader.cancelled();
    result.skipped_rows = reader.skipped_rows();
    if (!result.error) result.consumed_bytes = reader.end_offset();
    return result;
}
