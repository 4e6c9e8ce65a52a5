// Reading the measurement log: one row at a time, and a week-long log (604 800 rows at 1 s) from
// disk, into records or into rollups. The target is 2 million rows a second on one core.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "airquality/recording_scan.h"
#include "logfile/log_reader.h"
#include "logfile/log_row.h"

namespace {

const QDateTime START(QDate(2026, 3, 23), QTime(0, 0));

PMReading varying_reading(int index) {
    const auto value = [index](int offset) { return QString::number((index * 7 + offset) % 180); };
    return {value(0), value(3), value(11), value(1), value(4), value(9)};
}

// Rows as the monitor writes them, `interval_secs` apart, without their line ending.
std::vector<QByteArray> rows(int count, int interval_secs, const PMReading* fixed = nullptr) {
    std::vector<QByteArray> lines;
    lines.reserve(count);
    for (int index = 1; index <= count; ++index) {
        QByteArray line = log_row_line(index, START.addSecs(qint64(index) * interval_secs),
                                       fixed != nullptr ? *fixed : varying_reading(index));
        line.chop(log_line_ending().size());
        lines.push_back(line);
    }
    return lines;
}

void parse_rows(benchmark::State& state, const std::vector<QByteArray>& lines) {
    std::size_t next = 0;
    for (auto _ : state) {
        auto record = parse_log_row(lines[next]);
        benchmark::DoNotOptimize(record);
        next = next + 1 == lines.size() ? 0 : next + 1;
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_parse_rows_1s_apart(benchmark::State& state) {
    static const std::vector<QByteArray> lines = rows(7200, 1);
    parse_rows(state, lines);
}

// A new local hour every row: the offset from UTC is looked up each time.
void BM_parse_rows_1h_apart(benchmark::State& state) {
    static const std::vector<QByteArray> lines = rows(2000, 3600);
    parse_rows(state, lines);
}

void BM_parse_rows_without_reading(benchmark::State& state) {
    static const PMReading missing = placeholder_reading();
    static const std::vector<QByteArray> lines = rows(7200, 1, &missing);
    parse_rows(state, lines);
}

void BM_parse_rows_with_text(benchmark::State& state) {
    static const PMReading text{QStringLiteral("ERR"), QStringLiteral("12.5"),
                                QStringLiteral("n/a"), QStringLiteral("4095"),
                                QStringLiteral("-"),   QStringLiteral("x")};
    static const std::vector<QByteArray> lines = rows(7200, 1, &text);
    parse_rows(state, lines);
}

const QString& week_log_path() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file_path = dir.filePath(QStringLiteral("pm_log_20260323_000000.txt"));
        QFile file(file_path);
        if (!file.open(QIODevice::WriteOnly)) return QString();
        file.write(log_header_line());
        for (const QByteArray& line : rows(604800, 1)) file.write(line + log_line_ending());
        return file_path;
    }();
    return path;
}

void BM_read_week_log(benchmark::State& state) {
    const QString& path = week_log_path();
    qint64 rows_read = 0;
    for (auto _ : state) {
        const LogReadResult result = read_log_file(path);
        if (result.error || result.records.size() != 604800) {
            state.SkipWithError("the week log did not read back whole");
            return;
        }
        rows_read += result.records.size();
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows_read), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFile(path).size());
}

// What the viewer does with a recording it has not seen before: rollups and sensor health.
void BM_scan_week_log(benchmark::State& state) {
    const QString& path = week_log_path();
    qint64 rows_read = 0;
    for (auto _ : state) {
        const ScannedRecording scanned = scan_recording(path, 3600);
        if (scanned.error || scanned.rollups.rows != 604800) {
            state.SkipWithError("the week log did not scan whole");
            return;
        }
        rows_read += scanned.rollups.rows;
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows_read), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFile(path).size());
}

}  // namespace

BENCHMARK(BM_parse_rows_1s_apart);
BENCHMARK(BM_parse_rows_1h_apart);
BENCHMARK(BM_parse_rows_without_reading);
BENCHMARK(BM_parse_rows_with_text);
BENCHMARK(BM_read_week_log)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scan_week_log)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::printf("parse_log_row and read_log_file; target: 2000000 rows/s on one core\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
