#include "viewer/csv_export.h"

#include <QCoreApplication>
#include <algorithm>

#include "logfile/log_file_reader.h"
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

bool append_csv_row(const LogRecord& row, const LogRowFields& fields, qint64 from_msecs,
                    qint64 to_msecs, QByteArray& out) {
    if (row.msecs_since_epoch < from_msecs || row.msecs_since_epoch > to_msecs) return false;
    if (std::all_of(row.kinds.begin(), row.kinds.end(),
                    [](LogFieldKind kind) { return kind == LogFieldKind::Number; })) {
        // Nearly every row: the line itself, its tabs made commas and the one between date and
        // time a 'T'.
        const qsizetype at = out.size();
        out.append(fields.line, fields.starts[LOG_FIELD_COUNT] - 1);
        char* const csv = out.data() + at;
        for (int i = 1; i < LOG_FIELD_COUNT; ++i) csv[fields.starts[i] - 1] = i == 2 ? 'T' : ',';
        out.append("\r\n", 2);
        return true;
    }
    // The index, date and time as the writer wrote them.
    out.append(fields[0]);
    out.append(',');
    out.append(fields[1]);
    out.append('T');
    out.append(fields[2]);
    for (int i = 0; i < 6; ++i) {
        out.append(',');
        // Numbers are kept as written; "-" and text are no number: an empty cell.
        if (row.kinds[i] == LogFieldKind::Number) out.append(fields[3 + i]);
    }
    out.append("\r\n");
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

CsvFiles csv_sources_of_files(const QStringList& paths, bool stop_at_error) {
    CsvFiles files;
    std::vector<std::pair<qint64, CsvSource>> found;
    for (const QString& path : paths) {
        LogFileReader reader(path);
        std::optional<qint64> first;
        const auto on_row = [&](const LogRecord& row, const LogLine&) {
            if (!first) first = row.msecs_since_epoch;
        };
        if (reader.open()) {
            while (!first && reader.read_chunk(on_row)) {
            }
        }
        if (reader.error()) {
            if (!stop_at_error) continue;
            files.error = reader.error();
            return files;
        }
        if (first) found.push_back({*first, CsvSource{path, 0, reader.file_size()}});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [first, source] : found) files.sources.push_back(std::move(source));
    return files;
}

std::optional<QString> write_csv(QIODevice& out, const std::vector<CsvSource>& sources,
                                 qint64 from_msecs, qint64 to_msecs,
                                 const std::atomic<bool>* cancel) {
    QByteArray buffer = csv_header();
    buffer.reserve(CHUNK_BYTES + (CHUNK_BYTES >> 2));
    const auto flush = [&]() -> std::optional<QString> {
        if (const std::optional<QString> error = write_all(out, buffer)) {
            return QCoreApplication::translate("Export", "cannot write: %1").arg(*error);
        }
        buffer.resize(0);
        return std::nullopt;
    };
    for (const CsvSource& source : sources) {
        LogFileReader reader(source.path);
        if (!reader.open(source.begin, source.end)) return reader.error();
        const auto on_row = [&](const LogRecord& row, const LogLine& line) {
            append_csv_row(row, *line.fields, from_msecs, to_msecs, buffer);
        };
        // A file cut short since its rows end where it ends now.
        while (reader.read_chunk(on_row)) {
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
                return QStringLiteral("cancelled");
            }
            if (buffer.size() >= CHUNK_BYTES) {
                if (auto error = flush()) return error;
            }
        }
        if (reader.error()) return reader.error();
    }
    return flush();
}
