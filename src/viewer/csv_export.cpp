#include "viewer/csv_export.h"

#include <QFile>
#include <cstring>

#include "logfile/log_messages.h"
#include "logfile/log_reader.h"
#include "viewer/export_target.h"
#include "viewer/viewer_series.h"

namespace {

constexpr qint64 CHUNK_BYTES = 1 << 20;

}  // namespace

QByteArray csv_header() {
    QByteArray header = "Index,Time";
    for (const SeriesInfo& series : series_table()) header += ',' + series.log_column.toLatin1();
    return header + "\r\n";
}

bool append_csv_row(QByteArrayView line, qint64 from_msecs, qint64 to_msecs, QByteArray& out) {
    const std::optional<LogRecord> row = parse_log_row(line);
    if (!row || row->msecs_since_epoch < from_msecs || row->msecs_since_epoch > to_msecs) {
        return false;
    }
    if (!line.isEmpty() && line.back() == '\r') line.chop(1);
    // The row was read whole: nine fields, the date and time as the writer wrote them.
    const char* field = line.data();
    const char* const end = field + line.size();
    for (int i = 0; i < 9; ++i) {
        const char* stop = static_cast<const char*>(std::memchr(field, '\t', end - field));
        if (stop == nullptr) stop = end;
        if (i == 1) {
            out.append(field, stop - field);
            out.append('T');
        } else if (i < 3) {
            out.append(field, stop - field);
            out.append(',');
        } else {
            // Numbers are kept as written; "-" and text are no number: an empty cell.
            if (row->kinds[i - 3] == LogFieldKind::Number) out.append(field, stop - field);
            out.append(i == 8 ? "\r\n" : ",");
        }
        field = stop + 1;
    }
    return true;
}

std::vector<CsvSource> csv_sources(const History& history, qint64 from_msecs, qint64 to_msecs) {
    std::vector<CsvSource> sources;
    for (const auto& recording : history.recordings()) {
        if (!recording->has_rows()) continue;
        const RollupLevel& minutes = recording->rollups.level(RollupResolution::Minute);
        const auto [first, last] = minutes.overlapping(from_msecs, to_msecs);
        if (first >= last) continue;
        CsvSource source{recording->path, minutes.buckets[first].first_byte,
                         minutes.buckets[first].end_byte()};
        for (std::size_t i = first + 1; i < last; ++i) {
            source.begin = std::min(source.begin, minutes.buckets[i].first_byte);
            source.end = std::max(source.end, minutes.buckets[i].end_byte());
        }
        sources.push_back(source);
    }
    return sources;
}

std::optional<QString> write_csv(QIODevice& out, const std::vector<CsvSource>& sources,
                                 qint64 from_msecs, qint64 to_msecs,
                                 const std::atomic<bool>* cancel) {
    QByteArray buffer = csv_header();
    buffer.reserve(CHUNK_BYTES + (CHUNK_BYTES >> 2));
    const auto flush = [&]() -> std::optional<QString> {
        if (const std::optional<QString> error = write_all(out, buffer)) {
            return QStringLiteral("cannot write: %1").arg(*error);
        }
        buffer.resize(0);
        return std::nullopt;
    };
    QByteArray chunk(CHUNK_BYTES, Qt::Uninitialized);
    for (const CsvSource& source : sources) {
        QFile file(source.path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(source.begin)) {
            return log_unreadable_message(source.path, file.errorString());
        }
        LogLineSplitter splitter;
        qint64 left = source.end - source.begin;
        while (left > 0) {
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
                return QStringLiteral("cancelled");
            }
            const qint64 got = file.read(chunk.data(), std::min(left, CHUNK_BYTES));
            if (got <= 0) break;  // the file was cut short since: its rows end here
            left -= got;
            splitter.feed(QByteArrayView(chunk.constData(), got), [&](QByteArrayView line) {
                append_csv_row(line, from_msecs, to_msecs, buffer);
            });
            if (buffer.size() >= CHUNK_BYTES) {
                if (auto error = flush()) return error;
            }
        }
    }
    return flush();
}
