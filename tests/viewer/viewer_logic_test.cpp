// The viewer's pure parts: reducing a series to pixel columns, the summary of a range, the CSV
// fields, reading the command line.
#include <QtTest/QtTest>
#include <cmath>
#include <limits>

#include "viewer/csv_export.h"
#include "viewer/log_columns.h"
#include "viewer/min_max_decimation.h"
#include "viewer/range_summary.h"
#include "viewer/viewer_command_line.h"

namespace {
constexpr double GAP = std::numeric_limits<double>::quiet_NaN();

std::vector<double> seconds(int count) {
    std::vector<double> keys(count);
    for (int i = 0; i < count; ++i) keys[i] = i;
    return keys;
}

// Equality that counts two gaps as equal.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) != std::isnan(b[i])) return false;
        if (!std::isnan(a[i]) && a[i] != b[i]) return false;
    }
    return true;
}

LogRecord record(qint64 index, qint64 second, std::array<double, 6> values,
                 LogFieldKind kind = LogFieldKind::Number) {
    LogRecord row;
    row.index = index;
    row.msecs_since_epoch = second * 1000;
    row.values = values;
    row.kinds.fill(kind);
    return row;
}
}  // namespace

class ViewerLogicTest : public QObject {
    Q_OBJECT
private slots:
    void decimation_data();
    void decimation();
    void decimation_keeps_extremes_of_a_big_series();
    void summary_of_a_range();
    void rows_with_text_are_skipped_and_rows_kept_in_time_order();
    void csv_field_quoting_data();
    void csv_field_quoting();
    void csv_of_a_range();
    void time_arguments_data();
    void time_arguments();
    void command_line_errors_data();
    void command_line_errors();
};

void ViewerLogicTest::decimation_data() {
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::vector<double>>("expected_keys");
    QTest::addColumn<std::vector<double>>("expected_values");

    // Few rows: handed over as they are, gaps included, one row beyond each edge.
    QTest::newRow("few rows pass through")
        << std::vector<double>{1, GAP, 3, 4, 5, 6} << 1.0 << 4.0 << 10
        << std::vector<double>{0, 1, 2, 3, 4, 5} << std::vector<double>{1, GAP, 3, 4, 5, 6};
    // 8 rows into 2 columns of 4 rows: the lowest and highest of each, in their order.
    QTest::newRow("min and max per column")
        << std::vector<double>{5, 9, 1, 4, 2, 2, 8, 3} << 0.0 << 8.0 << 2
        << std::vector<double>{1, 2, 4, 6} << std::vector<double>{9, 1, 2, 8};
    // A gap inside a column stays a gap between the values before and after it.
    QTest::newRow("gap inside a column")
        << std::vector<double>{5, 7, GAP, 1, 2, 3, 4, 6} << 0.0 << 8.0 << 2
        << std::vector<double>{0, 1, 2, 3, 4, 7} << std::vector<double>{5, 7, GAP, 1, 2, 6};
    QTest::newRow("a column of gaps")
        << std::vector<double>{1, 3, 2, 4, GAP, GAP, GAP, GAP} << 0.0 << 8.0 << 2
        << std::vector<double>{0, 3, 4} << std::vector<double>{1, 4, GAP};
    QTest::newRow("empty range") << std::vector<double>{1, 2} << 5.0 << 5.0 << 4
                                 << std::vector<double>{} << std::vector<double>{};
}

void ViewerLogicTest::decimation() {
    QFETCH(std::vector<double>, values);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, columns);
    QFETCH(std::vector<double>, expected_keys);
    QFETCH(std::vector<double>, expected_values);
    const PlotPoints points =
        decimate_min_max(seconds(static_cast<int>(values.size())), values, from, to, columns);
    QVERIFY(same(points.keys, expected_keys));
    QVERIFY(same(points.values, expected_values));
}

void ViewerLogicTest::decimation_keeps_extremes_of_a_big_series() {
    const int rows = 604800;
    std::vector<double> values(rows);
    for (int i = 0; i < rows; ++i) values[i] = 10 + std::sin(i / 1000.0) * 5;
    values[123456] = 900;  // one spike must survive any reduction
    values[400000] = -3;
    const PlotPoints points = decimate_min_max(seconds(rows), values, 0, rows, 1000);
    QVERIFY(points.keys.size() <= 2 * 1000 + 2);
    QVERIFY(std::is_sorted(points.keys.begin(), points.keys.end()));
    QCOMPARE(*std::max_element(points.values.begin(), points.values.end()), 900.0);
    QCOMPARE(*std::min_element(points.values.begin(), points.values.end()), -3.0);
}

void ViewerLogicTest::summary_of_a_range() {
    LogColumns columns;
    const std::array<double, 4> pm25{10, GAP, 20, 30};
    for (int i = 0; i < 4; ++i) {
        columns.add(record(i + 1, 100 + i, {1, pm25[i], 50, 1, pm25[i], 40}));
    }
    const auto all = summarize_range(columns, 100, 103);
    QCOMPARE(all[1].count, qsizetype(3));
    QCOMPARE(all[1].min, 10.0);
    QCOMPARE(all[1].max, 30.0);
    QCOMPARE(all[1].mean, 20.0);
    QCOMPARE(*all[1].share_above_limit, 2.0 / 3.0);  // 20 and 30 lie above 15
    QCOMPARE(*all[2].share_above_limit, 1.0);        // 50 above 45
    QCOMPARE(*all[5].share_above_limit, 0.0);        // 40 is not
    QVERIFY(!all[0].share_above_limit);              // PM1.0 has no WHO line

    const auto zoomed = summarize_range(columns, 101.5, 103);  // the last two rows
    QCOMPARE(zoomed[1].count, qsizetype(2));
    QCOMPARE(zoomed[1].mean, 25.0);
    const auto empty = summarize_range(columns, 200, 300);
    QCOMPARE(empty[1].count, qsizetype(0));
    QVERIFY(!empty[1].share_above_limit);
}

void ViewerLogicTest::rows_with_text_are_skipped_and_rows_kept_in_time_order() {
    LogColumns columns;
    QList<LogRecord> rows{record(1, 10, {1, 1, 1, 1, 1, 1}), record(2, 30, {2, 2, 2, 2, 2, 2}),
                          record(3, 40, {GAP, 3, 3, 3, 3, 3}, LogFieldKind::Text),
                          record(4, 20, {4, 4, 4, 4, 4, 4})};  // the clock went back
    rows[2].kinds = {LogFieldKind::Number, LogFieldKind::Text,   LogFieldKind::Number,
                     LogFieldKind::Number, LogFieldKind::Number, LogFieldKind::Number};
    QCOMPARE(add_records(columns, rows), qsizetype(1));
    QCOMPARE(columns.seconds, (std::vector<double>{10, 20, 30}));
    QCOMPARE(columns.indexes, (std::vector<qint64>{1, 4, 2}));
    QCOMPARE(columns.values[5], (std::vector<double>{1, 4, 2}));
}

void ViewerLogicTest::csv_field_quoting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "12.5"
                           << "12.5";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\r\nb"
                                << "\"a\r\nb\"";
}

void ViewerLogicTest::csv_field_quoting() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(csv_field(text), field);
}

void ViewerLogicTest::csv_of_a_range() {
    LogColumns columns;
    const qint64 start = QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)).toSecsSinceEpoch();
    columns.add(record(7, start, {1, 2.5, 3, 4, 5, 6}));
    columns.add(record(8, start + 1, {GAP, 0.1, 3, 4, 5, 600}));
    columns.add(record(9, start + 2, {1, 2, 3, 4, 5, 6}));
    QCOMPARE(csv_text(columns, start, start + 1),
             QByteArray("Index,Time,STD_PM1.0,STD_PM2.5,STD_PM10,ATM_PM1.0,ATM_PM2.5,ATM_PM10\r\n"
                        "7,2026-12-15T08:00:00,1,2.5,3,4,5,6\r\n"
                        "8,2026-12-15T08:00:01,,0.1,3,4,5,600\r\n"));
}

void ViewerLogicTest::time_arguments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: refused
    const QDate day(2026, 12, 16);
    QTest::newRow("ISO") << "2026-12-16T08:30:05" << QDateTime(day, QTime(8, 30, 5));
    QTest::newRow("space, minutes") << "2026-12-16 08:30" << QDateTime(day, QTime(8, 30));
    QTest::newRow("date") << "2026-12-16" << QDateTime(day, QTime(0, 0));
    QTest::newRow("words") << "yesterday" << QDateTime();
    QTest::newRow("bad month") << "2026-13-01T00:00:00" << QDateTime();
}

void ViewerLogicTest::time_arguments() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<double> parsed = parse_time_argument(text);
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed) QCOMPARE(*parsed, double(expected.toSecsSinceEpoch()));
}

void ViewerLogicTest::command_line_errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
    QTest::newRow("two logs") << QStringList{"a.txt", "b.txt"} << "only one LOG file can be given";
    QTest::newRow("export without log")
        << QStringList{"--export", "out.png"} << "--export needs a LOG file";
    QTest::newRow("range without export")
        << QStringList{"--from", "2026-12-16", "a.txt"} << "--from and --to go with --export";
    QTest::newRow("bad time") << QStringList{"--export", "o.csv", "--to", "noon", "a.txt"}
                              << "--to: not a date and time: noon";
    QTest::newRow("reversed range")
        << QStringList{"--export", "o.csv", "--from", "2026-12-17", "--to", "2026-12-16", "a.txt"}
        << "--from is later than --to";
}

void ViewerLogicTest::command_line_errors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CommandLineOutcome outcome =
        parse_viewer_command_line(QStringList{"quellaris-viewer"} + arguments);
    QVERIFY(!outcome.options);
    QCOMPARE(outcome.exit_status, 2);
    QCOMPARE(outcome.text, message);
}

QTEST_GUILESS_MAIN(ViewerLogicTest)
#include "viewer_logic_test.moc"
