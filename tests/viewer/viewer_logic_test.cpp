// The viewer's pure parts: reducing spans to pixel columns with gaps kept, choosing the rollup
// for a zoom, a pinned view following the data's end, lanes for overlapping recordings, CSV
// lines, reading the command line, the ticks of a time axis.
#include <QTest>
#include <cmath>
#include <limits>

#include "viewer/csv_export.h"
#include "viewer/history.h"
#include "viewer/history_points.h"
#include "viewer/pinned_view.h"
#include "viewer/time_axis_ticks.h"
#include "viewer/viewer_command_line.h"
#include "viewer/viewer_series.h"

namespace {
// As the first of a pair in a RowList this breaks the line; as the second it is a row whose value
// is missing. NaN never equals itself, so expectations that hold it go through same() and not
// through ==.
constexpr double GAP = std::numeric_limits<double>::quiet_NaN();

// Equality that counts two gaps as equal.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
    // Checked first, since the loop below reads b with a's indices.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) != std::isnan(b[i])) return false;
        // The values pass through the envelope without arithmetic, so they are compared exactly.
        // The isnan test is needed because two NaNs would otherwise count as a difference here.
        if (!std::isnan(a[i]) && a[i] != b[i]) return false;
    }
    return true;
}

// A span of one row: every series holds `value`.
PlotSpan row_at(double at, double value) {
    PlotSpan span;
    span.first = span.last = at;
    span.lows.fill(value);
    span.highs.fill(value);
    return span;
}

// Rows at 0, 1, 2, ... with the given values; GAP as a time means the line breaks there.
LanePoints envelope_of(const std::vector<std::pair<double, double>>& rows, double from, double to,
                       int columns) {
    LanePoints points;
    // The builder writes its result into points, so points has to exist before it and is read
    // after finish().
    EnvelopeBuilder line(from, to, columns, points);
    for (const auto& [at, value] : rows) {
        if (std::isnan(at)) {
            line.gap();
        } else {
            line.add(row_at(at, value));
        }
    }
    // No further row arrives to show that the last column is complete, so the end has to be told
    // before points is returned.
    line.finish();
    return points;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<double>)
using RowList = std::vector<std::pair<double, double>>;
// The macro takes one argument, and the comma inside std::pair<double, double> would split it in
// two; hence the alias. SpanList has its alias for the same reason. addColumn() and QFETCH need
// the type known to Qt's metatype system.
Q_DECLARE_METATYPE(RowList)
using SpanList = std::vector<std::pair<qint64, qint64>>;
Q_DECLARE_METATYPE(SpanList)
Q_DECLARE_METATYPE(std::vector<int>)

class ViewerLogicTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data ahead of the slot of the same name, which then runs once
    // for each row of that table; the pairs are matched by name alone.
    void envelope_data();
    void envelope();
    void envelope_keeps_extremes_of_a_big_series();
    void rollup_for_view_data();
    void rollup_for_view();
    void follow_data_end_data();
    void follow_data_end();
    void lanes_data();
    void lanes();
    void csv_row_data();
    void csv_row();
    void time_arguments_data();
    void time_arguments();
    void command_line_errors_data();
    void command_line_errors();
    void time_axis_ticks_data();
    void time_axis_ticks();
    void time_axis_without_a_range();
    void series_lines_differ_by_dash();
};

void ViewerLogicTest::envelope_data() {
    QTest::addColumn<RowList>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::vector<double>>("keys");
    QTest::addColumn<std::vector<double>>("values");
    // Over [0, 10): one column per second, or two seconds per column.
    QTest::newRow("a row per column stays as it is")
        << RowList{{0, 5}, {1, 6}, {2, 7}} << 10 << std::vector<double>{0, 1, 2}
        << std::vector<double>{5, 6, 7};
    // Ten seconds on 5 columns make 2 seconds a column. The column [0, 2) holds 9 and then 2, and
    // gives 2 at key 0 and 9 at key 1: the keys are the column's first and last times, not the
    // times at which the extremes were read.
    QTest::newRow("two rows per column: lowest first, then highest")
        << RowList{{0, 9}, {1, 2}, {2, 4}, {3, 8}} << 5 << std::vector<double>{0, 1, 2, 3}
        << std::vector<double>{2, 9, 4, 8};
    // The break takes the key of the row before it, 0, and not that of the row after. The second
    // gap adds nothing, as the line is already broken.
    QTest::newRow("a gap breaks the line once")
        << RowList{{0, 1}, {GAP, 0}, {GAP, 0}, {5, 2}} << 10 << std::vector<double>{0, 0, 5}
        << std::vector<double>{1, GAP, 2};
    // Unlike gap(), a row with a NaN value keeps its own time: the break is at key 1, not at key 0
    // again.
    QTest::newRow("a missing value is a break of its own")
        << RowList{{0, 1}, {1, GAP}, {2, 3}} << 10 << std::vector<double>{0, 1, 2}
        << std::vector<double>{1, GAP, 3};
    QTest::newRow("no break before the first point")
        << RowList{{GAP, 0}, {0, 1}} << 10 << std::vector<double>{0} << std::vector<double>{1};
    // -30 and -20 fall into one column on the left, 40 and 50 into one on the right. With two rows
    // in each, lowest and highest are the rows themselves, so the five points come out unchanged.
    // Rows outside the range are kept, so the line can run on to both edges.
    QTest::newRow("rows beyond the range share one column each side")
        << RowList{{-30, 1}, {-20, 2}, {4, 3}, {40, 4}, {50, 5}} << 10
        << std::vector<double>{-30, -20, 4, 40, 50} << std::vector<double>{1, 2, 3, 4, 5};
}

void ViewerLogicTest::envelope() {
    QFETCH(RowList, rows);
    QFETCH(int, columns);
    QFETCH(std::vector<double>, keys);
    QFETCH(std::vector<double>, values);
    const LanePoints points = envelope_of(rows, 0, 10, columns);
    QCOMPARE(points.keys, keys);
    // row_at() gives every series the same value, so one expected list serves for all of them.
    for (const auto& series : points.values) QVERIFY2(same(series, values), "values differ");
}

void ViewerLogicTest::envelope_keeps_extremes_of_a_big_series() {
    RowList rows;
    // A week of rows a second apart; on 1000 columns about 605 rows share a column. The wave stays
    // between 5 and 15, so the 900 and the -3 set below are the only values beyond it.
    for (int i = 0; i < 604800; ++i) rows.emplace_back(i, 10 + std::sin(i / 1000.0) * 5);
    rows[123456].second = 900;  // one spike must survive any reduction
    rows[400000].second = -3;
    const LanePoints points = envelope_of(rows, 0, 604800, 1000);
    // A column gives at most its lowest and its highest, 2000 points here; the bound leaves room
    // for two more.
    QVERIFY(points.keys.size() <= 2 * 1000 + 2);
    QVERIFY(std::is_sorted(points.keys.begin(), points.keys.end()));
    // A NaN would make max_element and min_element unreliable, but these rows have no gaps. Series
    // 2 stands for the others, which hold the same values.
    QCOMPARE(*std::max_element(points.values[2].begin(), points.values[2].end()), 900.0);
    QCOMPARE(*std::min_element(points.values[2].begin(), points.values[2].end()), -3.0);
}

// The limits come to half a bucket per column: 30 s of a minute, 1800 s of an hour, 43 200 s of a
// day. A week is 604.8 s per column, which is past the first limit and short of the second, so
// minutes; a year is 31 536 s per column, still short of days.
void ViewerLogicTest::rollup_for_view_data() {
    QTest::addColumn<double>("span_secs");
    QTest::addColumn<int>("level");  // -1: the rows
    // 1000 pixel columns: minutes from 30 000 s across, hours from 1 800 000 s, days from
    // 43 200 000 s.
    QTest::newRow("ten seconds") << 10.0 << -1;
    QTest::newRow("an hour") << 3600.0 << -1;
    // Exactly on the limit: 30 s per column already takes the minutes.
    QTest::newRow("just wide enough for minutes") << 30000.0 << 0;
    QTest::newRow("a week") << 604800.0 << 0;
    QTest::newRow("a month") << 2678400.0 << 1;
    QTest::newRow("a year") << 31536000.0 << 1;
    QTest::newRow("five years") << 157680000.0 << 2;
}

void ViewerLogicTest::rollup_for_view() {
    QFETCH(double, span_secs);
    QFETCH(int, level);
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the function under test. The same holds for follow_data_end and time_axis_ticks below.
    const std::optional<RollupResolution> chosen = ::rollup_for_view(span_secs, 1000);
    // No rollup means the rows themselves, written as -1 so that the table can hold it in an int
    // column beside the enum's values.
    QCOMPARE(chosen ? static_cast<int>(*chosen) : -1, level);
}

// Keeping the view while the end stays inside it is what the first rows pin down: for an end at
// 1004 a view set afresh would reach 1014.04, not the 1010 expected.
void ViewerLogicTest::follow_data_end_data() {
    QTest::addColumn<double>("shown_from");
    QTest::addColumn<double>("shown_to");
    QTest::addColumn<double>("data_end");
    QTest::addColumn<bool>("keep_width");
    QTest::addColumn<double>("expected_from");
    QTest::addColumn<double>("expected_to");
    // Wanted: the data from 0 (or the last 1000 s) to its end, on 100 columns; a pixel is 10 s.
    QTest::newRow("growing: end within the pixel shown past it, view kept")
        << 0.0 << 1010.0 << 1004.0 << false << 0.0 << 1010.0;
    QTest::newRow("growing: end on the view's edge, kept")
        << 0.0 << 1010.0 << 1010.0 << false << 0.0 << 1010.0;
    // The view is now 1011 s wide, so a pixel is 10.11 s, and 1011 + 10.11 gives 1021.11. The
    // pixel is taken from the wanted width, not from the width shown before.
    QTest::newRow("growing: end past the edge, a pixel ahead again")
        << 0.0 << 1010.0 << 1011.0 << false << 0.0 << 1021.11;
    QTest::newRow("growing: asked for again with no new rows, kept")
        << 0.0 << 1010.0 << 1000.0 << false << 0.0 << 1010.0;
    QTest::newRow("growing: another start, set afresh")
        << 5.0 << 1010.0 << 1000.0 << false << 0.0 << 1010.0;
    QTest::newRow("growing: shown ends before the data, set afresh")
        << 0.0 << 900.0 << 1000.0 << false << 0.0 << 1010.0;
    QTest::newRow("sliding: end within the pixel, kept")
        << 10.0 << 1010.0 << 1003.0 << true << 10.0 << 1010.0;
    // Wanted is 12 to 1012, 1000 s wide, so a pixel is 10 s. Both ends move by it, to 22 and 1022,
    // and the width stays 1000 s; a growing view moves its upper end alone.
    QTest::newRow("sliding: end past the edge, a pixel ahead")
        << 10.0 << 1010.0 << 1012.0 << true << 22.0 << 1022.0;
    // Shown is 1010 s wide where 1000 s are wanted, so the view is not kept although the data's
    // end lies inside it.
    QTest::newRow("sliding: another width, set afresh")
        << 0.0 << 1010.0 << 1000.0 << true << 10.0 << 1010.0;
}

void ViewerLogicTest::follow_data_end() {
    QFETCH(double, shown_from);
    QFETCH(double, shown_to);
    QFETCH(double, data_end);
    QFETCH(bool, keep_width);
    QFETCH(double, expected_from);
    QFETCH(double, expected_to);
    const QCPRange wanted =
        keep_width ? QCPRange(data_end - 1000, data_end) : QCPRange(0, data_end);
    const QCPRange view =
        ::follow_data_end(QCPRange(shown_from, shown_to), wanted, 100, keep_width);
    QCOMPARE(view.lower, expected_from);
    // 10.11 has no exact binary form, so the upper end is compared within a tolerance of 1e-9 s.
    QVERIFY2(std::abs(view.upper - expected_to) < 1e-9, qPrintable(QString::number(view.upper)));
}

// Spans are listed by their start, and the expected lane numbers stand in the same order.
void ViewerLogicTest::lanes_data() {
    QTest::addColumn<SpanList>("spans");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("one after another")
        << SpanList{{0, 10}, {20, 30}, {31, 40}} << std::vector<int>{0, 0, 0};
    QTest::newRow("two monitors at once")
        << SpanList{{0, 100}, {50, 150}, {200, 300}} << std::vector<int>{0, 1, 0};
    // The third span meets lanes 0 and 1 both busy and opens lane 2. The fourth starts at 30: lane
    // 0 is busy until 100, lane 1 has been free since 20, so it goes to lane 1, the lowest free
    // one.
    QTest::newRow("three at once, then a free lane")
        << SpanList{{0, 100}, {10, 20}, {15, 120}, {30, 40}} << std::vector<int>{0, 1, 2, 1};
    // Both ends belong to a span, so a lane is free for a start later than its last end, not equal
    // to it: 31 after 30 fits in the first row of this table, 10 after 10 does not.
    QTest::newRow("touching counts as overlapping")
        << SpanList{{0, 10}, {10, 20}} << std::vector<int>{0, 1};
}

void ViewerLogicTest::lanes() {
    QFETCH(SpanList, spans);
    QFETCH(std::vector<int>, expected);
    std::vector<TimeSpan> times;
    for (const auto& [first, last] : spans) times.push_back({first, last});
    QCOMPARE(assign_lanes(times), expected);
}

void ViewerLogicTest::csv_row_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("csv");  // empty: no row of the range
    // The cell stays 2.50 and does not become 2.5: the text of the fields is passed on, not a
    // number printed again. Date and time are joined by a T, and the line ends in CR LF whatever
    // the log's own line ending.
    QTest::newRow("numbers as written")
        << QByteArray("7\t2026-12-15\t08:00:00\t1\t2.50\t3\t4\t5\t6")
        << QByteArray("7,2026-12-15T08:00:00,1,2.50,3,4,5,6\r\n");
    // The comma and the quote in the text cell would upset the CSV if they were copied; as the
    // cell is not a number it is left empty, and the columns after it keep their places.
    QTest::newRow("dash and text are empty cells, CR dropped")
        << QByteArray("8\t2026-12-15\t08:00:01\t-\t0.1\tERR,\"x\t4\t5\t600\r")
        << QByteArray("8,2026-12-15T08:00:01,,0.1,,4,5,600\r\n");
    // The range starts at 08:00:00 and is 2 seconds long, so 08:00:03 lies past its end.
    QTest::newRow("after the range")
        << QByteArray("9\t2026-12-15\t08:00:03\t1\t2\t3\t4\t5\t6") << QByteArray();
    QTest::newRow("no row") << QByteArray("9\t2026-12-15\t08:00:01\t1\t2") << QByteArray();
}

void ViewerLogicTest::csv_row() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, csv);
    const qint64 start = QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)).toMSecsSinceEpoch();
    // Text already in the buffer shows that a row is appended behind it, and that a refused row
    // leaves the buffer as it was.
    QByteArray out = "before\n";
    // A new order for every table row, so that no row is judged by the time of another.
    LogTimeOrder order;
    LogRowFields fields;
    const std::optional<LogRecord> row = parse_log_row(line, order, &fields);
    // With no parsed row the && stops before *row is read. Refusal by the parser and refusal by
    // the range therefore count alike, as an empty csv.
    QCOMPARE(row && append_csv_row(*row, fields, start, start + 2000, out), !csv.isEmpty());
    QCOMPARE(out, "before\n" + csv);
}

void ViewerLogicTest::time_arguments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: refused
    const QDate day(2026, 12, 16);
    QTest::newRow("ISO") << "2026-12-16T08:30:05" << QDateTime(day, QTime(8, 30, 5));
    QTest::newRow("space, minutes") << "2026-12-16 08:30" << QDateTime(day, QTime(8, 30));
    // A date alone stands for its midnight, which is also how --from and --to read one in the
    // command line tests.
    QTest::newRow("date") << "2026-12-16" << QDateTime(day, QTime(0, 0));
    QTest::newRow("words") << "yesterday" << QDateTime();
    QTest::newRow("bad month") << "2026-13-01T00:00:00" << QDateTime();
}

void ViewerLogicTest::time_arguments() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<double> parsed = parse_time_argument(text);
    // Expected times are in the machine's local zone, as QDateTime takes a date and time without a
    // zone, so the parser has to read its text as local time too.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed) QCOMPARE(*parsed, double(expected.toSecsSinceEpoch()));
}

void ViewerLogicTest::command_line_errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
    QTest::newRow("two logs") << QStringList{"a.txt", "b.txt"} << "only one LOG can be given";
    QTest::newRow("export without log")
        << QStringList{"--export", "out.png"} << "--export needs a LOG file or folder";
    QTest::newRow("range without export")
        << QStringList{"--from", "2026-12-16", "a.txt"} << "--from and --to go with --export";
    QTest::newRow("bad time") << QStringList{"--export", "o.csv", "--to", "noon", "a.txt"}
                              << "--to: not a date and time: noon";
    // Two dates without times are compared as midnights, the 17th after the 16th.
    QTest::newRow("reversed range")
        << QStringList{"--export", "o.csv", "--from", "2026-12-17", "--to", "2026-12-16", "a.txt"}
        << "--from is later than --to";
    QTest::newRow("title of another export")
        << QStringList{"--export", "o.csv", "--as", "daily", "--title", "Kitchen", "a.txt"}
        << "--title goes with --as pdf";
    // Blanks alone count as no text. This is reported although --export and --as are absent as
    // well.
    QTest::newRow("title without text")
        << QStringList{"--title", "  ", "a.txt"} << "--title: no text";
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

void ViewerLogicTest::time_axis_ticks_data() {
    // Each expected tick: its instant with the zone's offset then, and its label with " / "
    // where the label breaks its line. An axis fits a label every 80 pixels.
    QTest::addColumn<QByteArray>("zone_id");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");
    const QByteArray berlin("Europe/Berlin");
    const QByteArray new_york("America/New_York");
    // 800 pixels have room for 10 labels. Steps of 5 s would need 13 ticks; steps of 10 s need 7.
    // The date stands under the first label and is not repeated while the day is the same.
    QTest::newRow("a minute: seconds")
        << berlin << "2026-02-17T12:00:00+01:00"
        << "2026-02-17T12:01:00+01:00" << 800
        << QStringList{"2026-02-17T12:00:00+01:00 12:00:00 / 17 Feb 2026",
                       "2026-02-17T12:00:10+01:00 12:00:10",
                       "2026-02-17T12:00:20+01:00 12:00:20",
                       "2026-02-17T12:00:30+01:00 12:00:30",
                       "2026-02-17T12:00:40+01:00 12:00:40",
                       "2026-02-17T12:00:50+01:00 12:00:50",
                       "2026-02-17T12:01:00+01:00 12:01:00"};
    // The axis starts at 11:59:45, but the first tick is at 12:00:00: ticks stand on round clock
    // times, not at steps counted from the axis's start.
    QTest::newRow("a minute on a narrow axis")
        << berlin << "2026-02-17T11:59:45+01:00"
        << "2026-02-17T12:00:45+01:00" << 100
        << QStringList{"2026-02-17T12:00:00+01:00 12:00:00 / 17 Feb 2026",
                       "2026-02-17T12:00:30+01:00 12:00:30"};
    QTest::newRow("ten minutes: no seconds")
        << berlin << "2026-02-17T12:00:00+01:00"
        << "2026-02-17T12:10:00+01:00" << 600
        << QStringList{"2026-02-17T12:00:00+01:00 12:00 / 17 Feb 2026",
                       "2026-02-17T12:02:00+01:00 12:02",
                       "2026-02-17T12:04:00+01:00 12:04",
                       "2026-02-17T12:06:00+01:00 12:06",
                       "2026-02-17T12:08:00+01:00 12:08",
                       "2026-02-17T12:10:00+01:00 12:10"};
    // Both ends of the axis can carry a tick. A midnight shows its new date, and the year is left
    // out after the first label as long as it does not change.
    QTest::newRow("summer days: 6 hours from midnight")
        << berlin << "2026-07-01T00:00:00+02:00"
        << "2026-07-03T00:00:00+02:00" << 800
        << QStringList{"2026-07-01T00:00:00+02:00 00:00 / 1 Jul 2026",
                       "2026-07-01T06:00:00+02:00 06:00",
                       "2026-07-01T12:00:00+02:00 12:00",
                       "2026-07-01T18:00:00+02:00 18:00",
                       "2026-07-02T00:00:00+02:00 00:00 / 2 Jul",
                       "2026-07-02T06:00:00+02:00 06:00",
                       "2026-07-02T12:00:00+02:00 12:00",
                       "2026-07-02T18:00:00+02:00 18:00",
                       "2026-07-03T00:00:00+02:00 00:00 / 3 Jul"};
    // 01:00+01:00 and 03:00+02:00 are one real hour apart, so the ticks stay evenly spaced
    // although the clock skips a label.
    QTest::newRow("Berlin clocks go forward: no 02:00")
        << berlin << "2026-03-29T00:00:00+01:00"
        << "2026-03-29T06:00:00+02:00" << 500
        << QStringList{"2026-03-29T00:00:00+01:00 00:00 / 29 Mar 2026",
                       "2026-03-29T01:00:00+01:00 01:00",
                       "2026-03-29T03:00:00+02:00 03:00",
                       "2026-03-29T04:00:00+02:00 04:00",
                       "2026-03-29T05:00:00+02:00 05:00",
                       "2026-03-29T06:00:00+02:00 06:00"};
    // The two 02:00 labels are different instants an hour apart. Their offsets, +02:00 and then
    // +01:00, are what tells them apart in the expected text.
    QTest::newRow("Berlin clocks go back: 02:00 twice")
        << berlin << "2026-10-25T00:00:00+02:00"
        << "2026-10-25T05:00:00+01:00" << 500
        << QStringList{"2026-10-25T00:00:00+02:00 00:00 / 25 Oct 2026",
                       "2026-10-25T01:00:00+02:00 01:00",
                       "2026-10-25T02:00:00+02:00 02:00",
                       "2026-10-25T02:00:00+01:00 02:00",
                       "2026-10-25T03:00:00+01:00 03:00",
                       "2026-10-25T04:00:00+01:00 04:00",
                       "2026-10-25T05:00:00+01:00 05:00"};
    // From midnight to 06:00 on the 25th seven real hours pass. Adding 6 * 3600 seconds each time
    // would give 05:00 and leave every later tick an hour off, so the step has to be made on the
    // clock.
    QTest::newRow("Berlin clocks go back: 6 hours stay on the clock")
        << berlin << "2026-10-24T12:00:00+02:00"
        << "2026-10-26T12:00:00+01:00" << 800
        << QStringList{"2026-10-24T12:00:00+02:00 12:00 / 24 Oct 2026",
                       "2026-10-24T18:00:00+02:00 18:00",
                       "2026-10-25T00:00:00+02:00 00:00 / 25 Oct",
                       "2026-10-25T06:00:00+01:00 06:00",
                       "2026-10-25T12:00:00+01:00 12:00",
                       "2026-10-25T18:00:00+01:00 18:00",
                       "2026-10-26T00:00:00+01:00 00:00 / 26 Oct",
                       "2026-10-26T06:00:00+01:00 06:00",
                       "2026-10-26T12:00:00+01:00 12:00"};
    QTest::newRow("New York clocks go forward: 12 hours")
        << new_york << "2026-03-07T00:00:00-05:00"
        << "2026-03-10T00:00:00-04:00" << 600
        << QStringList{
               "2026-03-07T00:00:00-05:00 00:00 / 7 Mar 2026", "2026-03-07T12:00:00-05:00 12:00",
               "2026-03-08T00:00:00-05:00 00:00 / 8 Mar",      "2026-03-08T12:00:00-04:00 12:00",
               "2026-03-09T00:00:00-04:00 00:00 / 9 Mar",      "2026-03-09T12:00:00-04:00 12:00",
               "2026-03-10T00:00:00-04:00 00:00 / 10 Mar"};
    // The axis covers three and a half real hours and has 8 ticks. The repeated 01:00 and 01:30
    // come as a second pair after the first, in order of time and not of label.
    QTest::newRow("New York clocks go back: half hours twice")
        << new_york << "2026-11-01T00:30:00-04:00"
        << "2026-11-01T03:00:00-05:00" << 1000
        << QStringList{"2026-11-01T00:30:00-04:00 00:30 / 1 Nov 2026",
                       "2026-11-01T01:00:00-04:00 01:00",
                       "2026-11-01T01:30:00-04:00 01:30",
                       "2026-11-01T01:00:00-05:00 01:00",
                       "2026-11-01T01:30:00-05:00 01:30",
                       "2026-11-01T02:00:00-05:00 02:00",
                       "2026-11-01T02:30:00-05:00 02:30",
                       "2026-11-01T03:00:00-05:00 03:00"};
    // The date line carries the year again at midnight, since 2027 differs from the year of the
    // label before.
    QTest::newRow("New York new year: the year where it changes")
        << new_york << "2026-12-31T18:00:00-05:00"
        << "2027-01-01T06:00:00-05:00" << 300
        << QStringList{"2026-12-31T18:00:00-05:00 18:00 / 31 Dec 2026",
                       "2027-01-01T00:00:00-05:00 00:00 / 1 Jan 2027",
                       "2027-01-01T06:00:00-05:00 06:00"};
    QTest::newRow("days across the year") << berlin << "2026-12-28T00:00:00+01:00"
                                          << "2027-01-05T00:00:00+01:00" << 800
                                          << QStringList{"2026-12-28T00:00:00+01:00 28 / Dec 2026",
                                                         "2026-12-29T00:00:00+01:00 29",
                                                         "2026-12-30T00:00:00+01:00 30",
                                                         "2026-12-31T00:00:00+01:00 31",
                                                         "2027-01-01T00:00:00+01:00 1 / Jan 2027",
                                                         "2027-01-02T00:00:00+01:00 2",
                                                         "2027-01-03T00:00:00+01:00 3",
                                                         "2027-01-04T00:00:00+01:00 4",
                                                         "2027-01-05T00:00:00+01:00 5"};
    // 15 daily ticks are too many for 10 labels, so every other day is taken, by odd day of the
    // month: the 24th, where the axis starts, gets no tick. February has 28 days, so from the 27th
    // to the 1st is two days like the other steps.
    QTest::newRow("two weeks: odd days, February's 27th before 1 March")
        << berlin << "2026-02-24T00:00:00+01:00"
        << "2026-03-10T00:00:00+01:00" << 800
        << QStringList{"2026-02-25T00:00:00+01:00 25 / Feb 2026",
                       "2026-02-27T00:00:00+01:00 27",
                       "2026-03-01T00:00:00+01:00 1 / Mar",
                       "2026-03-03T00:00:00+01:00 3",
                       "2026-03-05T00:00:00+01:00 5",
                       "2026-03-07T00:00:00+01:00 7",
                       "2026-03-09T00:00:00+01:00 9"};
    // Between the midnights of 2 and 9 March lie 167 hours, not 168, as the clocks go forward on
    // the 8th. Weeks are therefore counted in calendar days.
    QTest::newRow("New York Mondays across clocks going forward")
        << new_york << "2026-02-20T00:00:00-05:00"
        << "2026-03-31T00:00:00-04:00" << 800
        << QStringList{"2026-02-23T00:00:00-05:00 23 / Feb 2026",
                       "2026-03-02T00:00:00-05:00 2 / Mar",
                       "2026-03-09T00:00:00-04:00 9",
                       "2026-03-16T00:00:00-04:00 16",
                       "2026-03-23T00:00:00-04:00 23",
                       "2026-03-30T00:00:00-04:00 30"};
    QTest::newRow("three months: the 1st of each")
        << berlin << "2026-02-17T00:00:00+01:00"
        << "2026-05-17T00:00:00+02:00" << 400
        << QStringList{"2026-03-01T00:00:00+01:00 Mar / 2026", "2026-04-01T00:00:00+02:00 Apr",
                       "2026-05-01T00:00:00+02:00 May"};
    // Monthly ticks would be 25, quarters are 9. The first label carries the year although it is
    // July; after that the year appears with each January.
    QTest::newRow("New York two years: quarters")
        << new_york << "2025-07-01T00:00:00-04:00"
        << "2027-07-01T00:00:00-04:00" << 800
        << QStringList{"2025-07-01T00:00:00-04:00 Jul / 2025", "2025-10-01T00:00:00-04:00 Oct",
                       "2026-01-01T00:00:00-05:00 Jan / 2026", "2026-04-01T00:00:00-04:00 Apr",
                       "2026-07-01T00:00:00-04:00 Jul",        "2026-10-01T00:00:00-04:00 Oct",
                       "2027-01-01T00:00:00-05:00 Jan / 2027", "2027-04-01T00:00:00-04:00 Apr",
                       "2027-07-01T00:00:00-04:00 Jul"};
    // 400 pixels fit 5 labels, and there are ten 1 Januaries on the axis, so the even years are
    // taken. The label is the year itself and needs no second line.
    QTest::newRow("ten years: every other 1 January")
        << berlin << "2020-06-01T00:00:00+02:00"
        << "2030-06-01T00:00:00+02:00" << 400
        << QStringList{"2022-01-01T00:00:00+01:00 2022", "2024-01-01T00:00:00+01:00 2024",
                       "2026-01-01T00:00:00+01:00 2026", "2028-01-01T00:00:00+01:00 2028",
                       "2030-01-01T00:00:00+01:00 2030"};
}

void ViewerLogicTest::time_axis_ticks() {
    QFETCH(QByteArray, zone_id);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, width);
    QFETCH(QStringList, expected);
    const QTimeZone zone(zone_id);
    // A machine without this zone in its time zone data gives an invalid QTimeZone; stopping here
    // tells that apart from wrong ticks.
    QVERIFY(zone.isValid());
    // The texts carry their offset, so the instants do not depend on the zone of the machine
    // running the test.
    const auto secs = [](const QString& iso) {
        return double(QDateTime::fromString(iso, Qt::ISODate).toSecsSinceEpoch());
    };
    QStringList shown;
    for (const TimeTick& tick : ::time_axis_ticks(secs(from), secs(to), zone, width)) {
        // For a time in a zone the ISO form ends in the offset, which is how the expected ticks
        // are written. The label is copied because replace() changes the string it is called on,
        // and tick is const.
        shown << QDateTime::fromSecsSinceEpoch(tick.secs, zone).toString(Qt::ISODate) + u' ' +
                     QString(tick.label).replace(u'\n', QStringLiteral(" / "));
    }
    QCOMPARE(shown, expected);
}

void ViewerLogicTest::time_axis_without_a_range() {
    const QTimeZone zone("Europe/Berlin");
    const double now = 1.8e9;
    // An end before the start, and on the next line a start that is not a number: both give an
    // empty list.
    QVERIFY(::time_axis_ticks(now + 60, now, zone, 800).empty());
    QVERIFY(::time_axis_ticks(std::nan(""), now, zone, 800).empty());
    // A span without a whole second in it, and the widest zoom out: no tick, and a few.
    QVERIFY(::time_axis_ticks(now + 0.2, now + 0.7, zone, 800).empty());
    const std::vector<TimeTick> all = ::time_axis_ticks(-1e300, 1e300, zone, 800);
    // 800 pixels make 10 steps of 80, with a tick at either end 11. The bounds are far beyond what
    // a 64-bit count of seconds can hold, so the range has to be cut down before it is converted.
    QVERIFY(!all.empty() && all.size() <= 11);
}

void ViewerLogicTest::series_lines_differ_by_dash() {
    // Within a plot (STD or ATM), no two lines have one dash, those of an overlapping recording
    // included: the lines tell apart without their colours.
    for (const SeriesGroup group : {SeriesGroup::Std, SeriesGroup::Atm}) {
        // Started anew for each group: STD and ATM may use the same dashes, as they are separate
        // plots.
        QList<QPair<Qt::PenStyle, QList<qreal>>> dashes;
        for (const int lane : {0, 1}) {
            for (const SeriesInfo& series : series_table()) {
                if (series.group != group) continue;
                const QPen pen = series_pen(series, 1, lane);
                // The colour is the series' own in both lanes, so an overlapping recording is told
                // from the first by its dash alone.
                QCOMPARE(pen.color(), series.colour);
                // The style alone is not enough: pens with a pattern of their own all report
                // Qt::CustomDashLine, so the pattern is compared with it.
                const QPair<Qt::PenStyle, QList<qreal>> dash{pen.style(), pen.dashPattern()};
                QVERIFY2(!dashes.contains(dash), qPrintable(series.name));
                dashes << dash;
            }
        }
    }
}

// No window is needed, so the test runs with a QCoreApplication and without a display; a QPen can
// be made and read without a GUI application.
QTEST_GUILESS_MAIN(ViewerLogicTest)
#include "viewer_logic_test.moc"
