/*
 * Checks the measurement log code from single lines up to whole files: header and row parsing,
 * line splitting, chunked reading, reading only the end, and following a file. Data functions
 * supply named rows, and the test of the same name runs once for each of them. File tests write
 * exact bytes into a temporary folder and compare records, skipped rows, byte offsets and error
 * texts. Expected times come from QDateTime in local time, so the process must run in a zone that
 * is two hours ahead of UTC in summer and one in winter, with switches on 29 March and 25 October
 * 2026.
 */
#include "logfile/log_reader.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "logfile/log_file_reader.h"
#include "logfile/log_follower.h"
#include "logfile/log_row.h"
#include "logfile/log_tail.h"

namespace {

// Nine tab-separated columns without a line ending, so that each test can add LF, CRLF or nothing.
const QByteArray HEADER =
    "Index\tDate\tTime\tSTD_PM1.0\tSTD_PM2.5\tSTD_PM10\tATM_PM1.0\tATM_PM2.5\tATM_PM10";

// Reads date and time in the local zone, as the parser does, so expected values follow the zone
// the test runs in.
qint64 local_msecs(const char* date, const char* time) {
    return QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate),
                     QTime::fromString(QLatin1String(time), Qt::ISODate))
        .toMSecsSinceEpoch();
}

// The kinds of a record as one letter each: N number, M missing, T text.
QString kind_letters(const LogRecord& record) {
    QString letters;
    for (const LogFieldKind kind : record.kinds) {
        letters += kind == LogFieldKind::Number ? 'N' : kind == LogFieldKind::Missing ? 'M' : 'T';
    }
    return letters;
}

// The values of a record with NaN written as -1, so lists compare.
QList<double> value_list(const LogRecord& record) {
    // NaN is unequal even to itself, so two equal lists holding it would never match. A real -1
    // would look the same as NaN here, which is why the kinds are compared separately.
    QList<double> values;
    for (const double value : record.values) values.append(std::isnan(value) ? -1 : value);
    return values;
}

void write_file(const QString& path, const QByteArray& bytes) {
    // Opening for writing empties an existing file, so it holds just these bytes. The file is
    // closed on return, which flushes them before a reader opens the path.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class LogReaderTest : public QObject {
    Q_OBJECT
private slots:
    void header_is_recognised_data();
    void header_is_recognised();
    void row_is_parsed_data();
    void row_is_parsed();
    void local_time_matches_qdatetime_across_daylight_saving();
    void written_row_reads_back();
    void splitter_gives_the_same_lines_however_bytes_arrive();
    void file_is_read_data();
    void file_is_read();
    void unusable_path_is_named_data();
    void unusable_path_is_named();
    void big_file_is_read_in_chunks_and_can_be_cancelled();
    void tail_gives_the_last_row_and_where_lines_end_data();
    void tail_gives_the_last_row_and_where_lines_end();
    void repeated_hour_is_told_apart_by_row_order_data();
    void repeated_hour_is_told_apart_by_row_order();
};

void LogReaderTest::header_is_recognised_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("header");
    QTest::newRow("header") << HEADER << true;
    // A carriage return left at the end of the line is tolerated; apart from that the match is
    // exact, down to letter case and a trailing tab.
    QTest::newRow("header, CRLF") << HEADER + "\r" << true;
    QTest::newRow("trailing tab") << HEADER + "\t" << false;
    // Cutting at the last tab leaves eight complete column names.
    QTest::newRow("one column short") << HEADER.left(HEADER.lastIndexOf('\t')) << false;
    QTest::newRow("lower case") << HEADER.toLower() << false;
    QTest::newRow("a row") << QByteArray("1\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void LogReaderTest::header_is_recognised() {
    QFETCH(QByteArray, line);
    QFETCH(bool, header);
    QCOMPARE(is_log_header(line), header);
    // The header the writer writes is the one recognised.
    QVERIFY(is_log_header(log_header_line().chopped(log_line_ending().size())));
}

void LogReaderTest::row_is_parsed_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("row");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QList<double>>("values");  // -1 for NaN
    const qint64 at = local_msecs("2026-01-31", "14:25:30");
    QTest::newRow("numbers") << QByteArray("1\t2026-01-31\t14:25:30\t12\t15\t17\t11\t14\t18")
                             << true << qint64(1) << at << "NNNNNN"
                             << QList<double>{12, 15, 17, 11, 14, 18};
    QTest::newRow("no reading yet")
        << QByteArray("2\t2026-01-31\t14:25:30\t-\t-\t-\t-\t-\t-") << true << qint64(2) << at
        << "MMMMMM" << QList<double>{-1, -1, -1, -1, -1, -1};
    // A value that is not a plain number does not spoil its row: it becomes text with NaN as its
    // value. An empty field and the word nan are text as well, while 1e3 is a number, 1000.
    QTest::newRow("text values") << QByteArray("3\t2026-01-31\t14:25:30\tERR\t1.5\t\t--\tnan\t1e3")
                                 << true << qint64(3) << at << "TNTTTN"
                                 << QList<double>{-1, 1.5, -1, -1, -1, 1000};
    // Of these only -7 is a number. Spaces around the digits, a plus sign, hexadecimal and inf all
    // make a field text, even though common number parsers accept several of them.
    QTest::newRow("padded and signed values")
        << QByteArray("4\t2026-01-31\t14:25:30\t 7\t7 \t+7\t-7\t0x7\tinf") << true << qint64(4)
        << at << "TTTNTT" << QList<double>{-1, -1, -1, -7, -1, -1};
    // 0xFF never occurs in UTF-8, and 0xC3 must be followed by a continuation byte, which 0x28 is
    // not. Both fields become text and the four numbers between them are still read.
    QTest::newRow("non-UTF-8 value")
        << QByteArray("5\t2026-01-31\t14:25:30\t\xff\xfe\t1\t2\t3\t4\t\xc3\x28") << true
        << qint64(5) << at << "TNNNNT" << QList<double>{-1, 1, 2, 3, 4, -1};
    QTest::newRow("CRLF") << QByteArray("6\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6\r") << true
                          << qint64(6) << at << "NNNNNN" << QList<double>{1, 2, 3, 4, 5, 6};
    // This index is beyond 32 bits, so it must be held in 64 bits all the way through.
    QTest::newRow("big index") << QByteArray("123456789012\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6")
                               << true << qint64(123456789012) << at << "NNNNNN"
                               << QList<double>{1, 2, 3, 4, 5, 6};
    QTest::newRow("leap day") << QByteArray("7\t2028-02-29\t00:00:00\t1\t2\t3\t4\t5\t6") << true
                              << qint64(7) << local_msecs("2028-02-29", "00:00:00") << "NNNNNN"
                              << QList<double>{1, 2, 3, 4, 5, 6};
    // Numbers of up to eight digits are read eight bytes at once, longer ones digit by digit.
    QTest::newRow("eight and nine digits")
        << QByteArray(
               "12345678\t2026-01-31\t14:25:30\t12345678\t99999999\t0\t00000007\t"
               "123456789\t1")
        << true << qint64(12345678) << at << "NNNNNN"
        << QList<double>{12345678, 99999999, 0, 7, 123456789, 1};
    // The bytes on either side of the digits are text.
    QTest::newRow("neighbours of digits")
        << QByteArray("8\t2026-01-31\t14:25:30\t1:\t/1\t9;\t0?\t1@\t`") << true << qint64(8) << at
        << "TTTTTT" << QList<double>{-1, -1, -1, -1, -1, -1};
    // Every column needs a value in each data row, so the rest are filled with placeholders. The
    // test returns before it looks at them, because no record is expected.
    const auto malformed = [](const char* name, const QByteArray& line) {
        QTest::newRow(name) << line << false << qint64(0) << qint64(0) << QString()
                            << QList<double>();
    };
    malformed("eight fields", "1\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5");
    malformed("ten fields", "1\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6\t7");
    malformed("empty line", "");
    malformed("header", HEADER);
    malformed("letter in index", "1a\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    malformed("negative index", "-1\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    malformed("empty index", "\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    // Nineteen digits that would still fit a signed 64-bit integer: the index is refused for its
    // length, before any overflow could arise.
    malformed("index too long", "1234567890123456789\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    malformed("non-UTF-8 index", "\xff\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    // In ASCII the colon comes directly after 9, so a digit check that reaches one too far would
    // take it for a digit of value ten.
    malformed("colon in index", "1:\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    // The slash comes directly before 0 in ASCII. With nine characters the index is too long for
    // the eight-byte reading, so the lower bound is tried on the digit by digit path.
    malformed("index of nine digits, one a slash",
              "12345/789\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    malformed("month 13", "1\t2026-13-01\t14:25:30\t1\t2\t3\t4\t5\t6");
    malformed("30 February", "1\t2026-02-30\t14:25:30\t1\t2\t3\t4\t5\t6");
    // 2026 is not divisible by 4, unlike 2028 in the leap day row above, so the day has to be
    // checked against the year as well as the month.
    malformed("29 February of a common year", "1\t2026-02-29\t14:25:30\t1\t2\t3\t4\t5\t6");
    malformed("two-digit year", "1\t26-01-31\t14:25:30\t1\t2\t3\t4\t5\t6");
    malformed("slashes in date", "1\t2026/01/31\t14:25:30\t1\t2\t3\t4\t5\t6");
    // ISO 8601 has a form that writes the end of a day as 24:00:00; the row parser takes hours up
    // to 23 only.
    malformed("hour 24", "1\t2026-01-31\t24:00:00\t1\t2\t3\t4\t5\t6");
    malformed("minute 60", "1\t2026-01-31\t14:60:00\t1\t2\t3\t4\t5\t6");
    malformed("second 60", "1\t2026-01-31\t14:25:60\t1\t2\t3\t4\t5\t6");
    malformed("one-digit hour", "1\t2026-01-31\t4:25:30\t1\t2\t3\t4\t5\t6");
    malformed("milliseconds", "1\t2026-01-31\t14:25:30.5\t1\t2\t3\t4\t5\t6");
    malformed("date and time swapped", "1\t14:25:30\t2026-01-31\t1\t2\t3\t4\t5\t6");
}

void LogReaderTest::row_is_parsed() {
    QFETCH(QByteArray, line);
    QFETCH(bool, row);
    const std::optional<LogRecord> record = parse_log_row(line);
    QCOMPARE(record.has_value(), row);
    // A refused line has no record to look into, and reading the empty optional would be
    // undefined.
    if (!row) return;
    QTEST(record->index, "index");
    QTEST(record->msecs_since_epoch, "msecs");
    QTEST(kind_letters(*record), "kinds");
    QTEST(value_list(*record), "values");
}

void LogReaderTest::local_time_matches_qdatetime_across_daylight_saving() {
    // Every 7 minutes and 13 seconds over the days of both switches of the test's time zone, the
    // hour that is skipped and the hour that comes twice included, and around midnight.
    for (const QDate day : {QDate(2026, 3, 28), QDate(2026, 10, 24), QDate(1969, 12, 31)}) {
        // The step is 433 s, a prime, so minutes and seconds keep changing from sample to sample.
        // Each start covers three days in 599 samples. The last start runs from 1969 into 1970,
        // where the milliseconds turn from negative to positive.
        for (int second = 0; second < 3 * 86400; second += 7 * 60 + 13) {
            const QDate date = day.addDays(second / 86400);
            const QTime time = QTime(0, 0).addSecs(second % 86400);
            const QByteArray line = "1\t" + date.toString(Qt::ISODate).toLatin1() + '\t' +
                                    time.toString(Qt::ISODate).toLatin1() + "\t1\t2\t3\t4\t5\t6";
            const std::optional<LogRecord> record = parse_log_row(line);
            QVERIFY2(record.has_value(), line.constData());
            // When clocks go back, the hour that comes twice is read as the first of the two.
            const bool twice = date == QDate(2026, 10, 25) && time.hour() == 2;
            // The first pass is still summer time, 7200 s ahead of UTC: 02:30 is 00:30 UTC, not
            // 01:30 UTC as in the second pass. The offset is given outright so that the expected
            // value does not depend on which pass QDateTime would choose.
            const QDateTime expected =
                twice ? QDateTime(date, time, Qt::OffsetFromUTC, 7200) : QDateTime(date, time);
            QCOMPARE(record->msecs_since_epoch, expected.toMSecsSinceEpoch());
        }
    }
}

void LogReaderTest::written_row_reads_back() {
    // 03:30:15 lies after the repeated hour of that day, so this local time stands for one instant
    // only.
    const QDateTime at(QDate(2026, 10, 25), QTime(3, 30, 15));
    // The tab inside the fourth value would split the row into ten fields if it were written as it
    // is. The row must still have nine, with that value read as text.
    const PMReading reading{QStringLiteral("12"),   QStringLiteral("-"),  QStringLiteral("0.5"),
                            QStringLiteral("a\tb"), QStringLiteral("µg"), QStringLiteral("4095")};
    // Trimming takes off the line ending. It would also take off an empty last field together with
    // its tab, so the last value must not be blank.
    const std::optional<LogRecord> record = parse_log_row(log_row_line(42, at, reading).trimmed());
    QVERIFY(record.has_value());
    QCOMPARE(record->index, qint64(42));
    QCOMPARE(record->msecs_since_epoch, at.toMSecsSinceEpoch());
    QCOMPARE(kind_letters(*record), QStringLiteral("NMNTTN"));
    QCOMPARE(value_list(*record), (QList<double>{12, -1, 0.5, -1, -1, 4095}));
}

void LogReaderTest::splitter_gives_the_same_lines_however_bytes_arrive() {
    const QByteArray bytes = HEADER + "\n1\tx\r\n\n2\ty\n3\tz\r\n4\ttorn";
    const QList<QByteArray> expected{HEADER, "1\tx", "", "2\ty", "3\tz"};
    // Offset just past the last line feed, where the torn text begins.
    const qint64 complete = bytes.lastIndexOf('\n') + 1;
    // With pieces of one byte, the carriage return and the line feed of a CRLF arrive in separate
    // calls, and the return must still be dropped. Pieces of two and seven bytes cut the lines at
    // shifting places.
    for (const qsizetype piece : {bytes.size(), qsizetype(1), qsizetype(2), qsizetype(7)}) {
        // The splitter keeps the unfinished line from one call to the next, so each piece size
        // starts with a new one.
        LogLineSplitter splitter;
        QList<QByteArray> lines;
        for (qsizetype from = 0; from < bytes.size(); from += piece) {
            // The last piece may be shorter than the others. The callback copies each line,
            // because a view does not own the bytes it shows.
            splitter.feed(QByteArrayView(bytes).sliced(from, std::min(piece, bytes.size() - from)),
                          [&](QByteArrayView line) { lines.append(line.toByteArray()); });
        }
        QCOMPARE(lines, expected);
        QCOMPARE(splitter.consumed_bytes(), complete);
        QCOMPARE(splitter.torn_line(), QByteArrayView("4\ttorn"));
    }
}

void LogReaderTest::file_is_read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<qint64>>("indexes");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<qint64>("consumed");  // -1: the whole file
    QTest::addColumn<QString>("error");    // the end of the error text, empty for none
    const QByteArray row1 = "1\t2026-01-31\t14:25:30\t12\t15\t17\t11\t14\t18";
    const QByteArray row2 = "2\t2026-01-31\t14:25:31\t-\t-\t-\t-\t-\t-";
    const QByteArray torn = "3\t2026-01-31\t14:2";
    QTest::newRow("rows") << HEADER + '\n' + row1 + '\n' + row2 + '\n'
                          << QList<qint64>{1, 2} << qint64(0) << qint64(-1) << QString();
    QTest::newRow("header only") << HEADER + '\n'
                                 << QList<qint64>{} << qint64(0) << qint64(-1) << QString();
    QTest::newRow("CRLF") << HEADER + "\r\n" + row1 + "\r\n" + row2 + "\r\n"
                          << QList<qint64>{1, 2} << qint64(0) << qint64(-1) << QString();
    // The 3 stands for the line feeds after the header and the two rows. The torn text is not
    // counted as consumed, so a later reading can begin at its first byte.
    QTest::newRow("torn last line")
        << HEADER + '\n' + row1 + '\n' + row2 + '\n' + torn << QList<qint64>{1, 2} << qint64(0)
        << qint64(HEADER.size() + row1.size() + row2.size() + 3) << QString();
    // Nine bytes without a line feed are no complete line yet. That is not an error: nothing is
    // consumed and the header may still be completed.
    QTest::newRow("torn header") << HEADER.left(9) << QList<qint64>{} << qint64(0) << qint64(0)
                                 << QString();
    // The impossible date and the rubbish line count as two skipped rows, yet their bytes are
    // consumed like those of good rows.
    QTest::newRow("malformed rows skipped and counted")
        << HEADER + '\n' + row1 + "\n1\t2026-02-30\t00:00:00\t1\t2\t3\t4\t5\t6\nrubbish\n" + row2 +
               '\n'
        << QList<qint64>{1, 2} << qint64(2) << qint64(-1) << QString();
    QTest::newRow("empty lines and a second header are not rows")
        << HEADER + '\n' + row1 + "\n\n" + HEADER + '\n' + row2 + '\n'
        << QList<qint64>{1, 2} << qint64(0) << qint64(-1) << QString();
    QTest::newRow("non-UTF-8 bytes") << HEADER + '\n' + row1 + "\n\xff\xfe\xfd\n" + row2 + '\n'
                                     << QList<qint64>{1, 2} << qint64(1) << qint64(-1) << QString();
    QTest::newRow("empty file") << QByteArray() << QList<qint64>{} << qint64(0) << qint64(0)
                                << "the file is empty";
    // A wrong first line ends the reading at once: the good row below it is not read and nothing
    // is consumed.
    QTest::newRow("wrong header") << "Index,Date,Time\n" + row1 + '\n'
                                  << QList<qint64>{} << qint64(0) << qint64(0)
                                  << "not a measurement log (the first line is not the log header)";
    QTest::newRow("rows without header") << row1 + '\n' + row2 + '\n'
                                         << QList<qint64>{} << qint64(0) << qint64(0)
                                         << "not a measurement log (the first line is not the log "
                                            "header)";
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first of them, after 8 of the 16 bytes.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QList<qint64>{}
                            << qint64(0) << qint64(0) << "not a measurement log (binary data)";
    // There is no complete line here either, but unlike the torn header this is reported, so the
    // bytes are judged before a line feed turns up.
    QTest::newRow("binary without line feed")
        << QByteArray(3000, '\x01') << QList<qint64>{} << qint64(0) << qint64(0)
        << "not a measurement log (binary data)";
}

void LogReaderTest::file_is_read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<qint64>, indexes);
    QFETCH(qint64, consumed);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm_log_20260131_142530.txt"));
    write_file(path, bytes);
    const LogReadResult result = read_log_file(path);
    // Takes all the text after the first colon and space, which drops the path; without an error
    // both sides are empty. The path itself is checked in the next step.
    QCOMPARE(result.error.value_or(QString()).section(QStringLiteral(": "), 1), error);
    if (!error.isEmpty()) QVERIFY(result.error->startsWith(path + QStringLiteral(": ")));
    QList<qint64> read_indexes;
    for (const LogRecord& record : result.records) read_indexes.append(record.index);
    QCOMPARE(read_indexes, indexes);
    QTEST(result.skipped_rows, "skipped");
    QCOMPARE(result.consumed_bytes, consumed < 0 ? bytes.size() : consumed);
    QVERIFY(!result.cancelled);
}

void LogReaderTest::unusable_path_is_named_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << "missing.txt"
                             << "no such file";
    QTest::newRow("folder") << "folder"
                            << "a folder, not a log file";
    QTest::newRow("no read permission") << "locked.txt"
                                        << "cannot read: Permission denied";
}

void LogReaderTest::unusable_path_is_named() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString locked = dir.filePath(QStringLiteral("locked.txt"));
    // The header is valid, so only the permissions can make this file unreadable.
    write_file(locked, HEADER + '\n');
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // Permission bits do not stop root from reading, so the expected error would not come. Only
    // this data row is skipped.
    if (name == QStringLiteral("locked.txt") && ::geteuid() == 0) {
        QSKIP("root reads every file");
    }
    const LogReadResult result = read_log_file(dir.filePath(name));
    QCOMPARE(result.error.value_or(QString()), dir.filePath(name) + QStringLiteral(": ") + error);
    QVERIFY(result.records.isEmpty());
}

void LogReaderTest::big_file_is_read_in_chunks_and_can_be_cancelled() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QByteArray bytes = log_header_line();
    const QDateTime start(QDate(2026, 1, 31), QTime(0, 0));
    const PMReading reading{QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("17"),
                            QStringLiteral("11"), QStringLiteral("14"), QStringLiteral("18")};
    // The rows run one second apart for 100000 s, from 00:00:01 on 31 January to 03:46:40 on 1
    // February, and come to about 4 MB.
    for (int index = 1; index <= 100000; ++index) {
        bytes += log_row_line(index, start.addSecs(index), reading);
    }
    write_file(path, bytes);

    // Chunk by chunk, every row once, each chunk's lines ending further on.
    LogFileReader reader(path);
    QVERIFY(reader.open());
    qint64 rows = 0;
    qint64 last_msecs = 0;
    QList<qint64> ends;
    const auto on_row = [&](const LogRecord& row, const LogLine& line) {
        ++rows;
        last_msecs = row.msecs_since_epoch;
        // The span from start to end takes in the line feed, so it is one byte longer than the
        // text.
        QCOMPARE(line.text.size() + 1, line.end - line.start);
    };
    while (reader.read_chunk(on_row)) ends.append(reader.end_offset());
    QVERIFY(!reader.error());
    QCOMPARE(rows, 100000);
    QCOMPARE(last_msecs, start.addSecs(100000).toMSecsSinceEpoch());
    // More than one end offset proves that the file was not read in a single piece; otherwise the
    // order of the offsets would show nothing.
    QVERIFY(ends.size() > 1);
    QVERIFY(std::is_sorted(ends.begin(), ends.end()));
    // The last successful chunk must end at the end of the file, since the closing row is
    // complete.
    QCOMPARE(ends.last(), bytes.size());

    // The flag is set before the reading starts, so the outcome does not depend on timing. Being
    // cancelled is reported by its own field and not as an error.
    std::atomic<bool> cancel = true;
    const LogReadResult cancelled = read_log_file(path, &cancel);
    QVERIFY(cancelled.cancelled);
    QVERIFY(!cancelled.error);
}

void LogReaderTest::tail_gives_the_last_row_and_where_lines_end_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("last_index");  // 0: no row
    QTest::addColumn<qint64>("consumed");
    QTest::addColumn<QString>("error");
    const QByteArray row1 = "1\t2026-01-31\t14:25:30\t12\t15\t17\t11\t14\t18\n";
    const QByteArray row2 = "2\t2026-01-31\t14:25:31\t-\t-\t-\t-\t-\t-\r\n";
    const QByteArray head = HEADER + '\n';
    QTest::newRow("rows") << head + row1 + row2 << qint64(2)
                          << qint64(head.size() + row1.size() + row2.size()) << QString();
    QTest::newRow("torn last line") << head + row1 + row2 + "3\t2026" << qint64(2)
                                    << qint64(head.size() + row1.size() + row2.size()) << QString();
    // The broken line is 9 bytes with its line feed. It counts as consumed although the last
    // usable row is the one before it.
    QTest::newRow("malformed last line")
        << head + row1 + "2\tbroken\n"
        << qint64(1) << qint64(head.size() + row1.size() + 9) << QString();
    QTest::newRow("header only") << head << qint64(0) << qint64(head.size()) << QString();
    // An empty file is no error here, whereas read_log_file() reports one for it.
    QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0) << QString();
    QTest::newRow("torn header") << HEADER.left(12) << qint64(0) << qint64(0) << QString();
    QTest::newRow("wrong header") << "Date,Value\n" + row1 << qint64(0) << qint64(0)
                                  << "not a measurement log (the first line is not the log header)";
    // Far more than one block of rows: only the end is read.
    QByteArray many = head;
    // All these rows carry the same time, so the index alone shows that the last one was found.
    for (int index = 1; index <= 5000; ++index) {
        many += QByteArray::number(index) + "\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6\n";
    }
    QTest::newRow("many rows") << many << qint64(5000) << qint64(many.size()) << QString();
}

void LogReaderTest::tail_gives_the_last_row_and_where_lines_end() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, last_index);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm_log_20260131_142530.txt"));
    write_file(path, bytes);
    const LogTail tail = read_log_tail(path);
    QCOMPARE(tail.error.value_or(QString()), error.isEmpty() ? QString() : path + ": " + error);
    // Zero can stand for no row because the indexes in the data start at 1.
    QCOMPARE(tail.last_row ? tail.last_row->index : 0, last_index);
    QTEST(tail.consumed_bytes, "consumed");
    const LogTail missing = read_log_tail(dir.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(missing.error.value_or(QString()),
             dir.filePath(QStringLiteral("missing.txt: no such file")));
}

// The macro needs only the class declaration, so slots may be defined below it. It starts a core
// application without a GUI, which still provides the event loop that the follower test waits in.
QTEST_GUILESS_MAIN(LogReaderTest)
#include "log_reader_test.moc"

void LogReaderTest::repeated_hour_is_told_apart_by_row_order_data() {
    QTest::addColumn<int>("interval_secs");
    QTest::addColumn<QString>("last_utc");  // the last row, after the clocks went back at 01:00
    // The last row reads 02:20:00 local time, which came twice: at 00:20 and at 01:20 UTC. Only
    // the step back from 02:59:59 to 02:00:00 earlier in the file shows that the later one is
    // meant.
    QTest::newRow("1 s, ending in the second pass") << 1 << "2026-10-25T01:20:00Z";
    QTest::newRow("5 min, ending after the repeated hour") << 300 << "2026-10-25T02:30:00Z";
    // The local times are 01:50, 02:35, 02:20, 03:05 and 03:50. The clock goes back by just 15
    // minutes between two rows, and that must be enough to tell the passes apart. The last row
    // falls at 02:50 UTC, since the next would be past the limit.
    QTest::newRow("45 min") << 2700 << "2026-10-25T03:00:00Z";
}

void LogReaderTest::repeated_hour_is_told_apart_by_row_order() {
    QFETCH(int, interval_secs);
    QFETCH(QString, last_utc);
    // Rows written every interval in local time, as the monitor does, from 01:50 summer time
    // until the same local hour has come again in winter time.
    const QDateTime last = QDateTime::fromString(last_utc, Qt::ISODate);
    QList<qint64> expected;
    QByteArray bytes = log_header_line();
    const PMReading reading{"1", "2", "3", "4", "5", "6"};
    const QDateTime first =
        QDateTime::fromString(QStringLiteral("2026-10-24T23:50:00Z"), Qt::ISODate);
    // The steps are taken in UTC, where no hour repeats; only the written text is converted to
    // local time. So the expected instants keep an even distance while the clock times in the file
    // go back.
    for (QDateTime at = first; at <= last; at = at.addSecs(interval_secs)) {
        expected.append(at.toMSecsSinceEpoch());
        // The time has already been appended, so the size serves as an index that starts at 1.
        bytes += log_row_line(int(expected.size()), at.toLocalTime(), reading);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm_log_20261025_013000.txt"));
    write_file(path, bytes);
    auto times = [](const QList<LogRecord>& records) {
        QList<qint64> list;
        for (const LogRecord& record : records) list.append(record.msecs_since_epoch);
        return list;
    };

    QCOMPARE(times(read_log_file(path).records), expected);

    // A reader that begins at the end sees the rows before the last as well.
    const LogTail tail = read_log_tail(path);
    QVERIFY(tail.last_row);
    // The tail has to look back past the last row to the place where the clock went back, or it
    // would put the row an hour too early.
    QCOMPARE(tail.last_row->msecs_since_epoch, expected.last());
    // So does one that reads the end of the file only, as far back as the end of the first pass.
    const LogReadResult end = read_log_end(path, 200000);
    QVERIFY(!end.records.isEmpty());
    // The offset counts from the start of the file even though only its end was read.
    QCOMPARE(end.consumed_bytes, bytes.size());
    // However many rows came back, they must equal that many from the end of the expected list.
    QCOMPARE(times(end.records), expected.mid(expected.size() - end.records.size()));

    // A range read on its own, from any line (or from inside one), places its rows as the
    // whole reading does: it looks back at the rows before it.
    QList<qint64> line_starts;
    // Entry i is where the row with expected[i] begins. The loop stops because the last line feed
    // is also the last byte, which puts the next position at the size of the data.
    for (qsizetype at = bytes.indexOf('\n') + 1; at < bytes.size();
         at = bytes.indexOf('\n', at) + 1) {
        line_starts.append(at);
    }
    // Begins at 1 so that there is a row before the range to look back at. About 40 places are
    // tried in the long file: 5401 rows give a step of 135. With 33 rows the division gives 0, and
    // the maximum keeps the loop moving by one.
    for (qsizetype i = 1; i < line_starts.size();
         i += std::max<qsizetype>(1, line_starts.size() / 40)) {
        for (const qint64 inside : {0, 3}) {
            LogFileReader reader(path);
            QVERIFY(reader.open(line_starts[i] + inside));
            QList<qint64> part;
            reader.read_all(
                [&](const LogRecord& row, const LogLine&) { part.append(row.msecs_since_epoch); });
            // Three bytes into a line its beginning is lost, so that row is left out and the range
            // starts with the next one. For the last line this leaves an empty list on both sides.
            QCOMPARE(part, expected.mid(i + (inside > 0 ? 1 : 0)));
        }
    }

    LogFollower follower(LogFollower::OnShrink::ReadFromStart);
    QList<LogRecord> followed;
    connect(&follower, &LogFollower::rows_appended, this,
            [&](const QList<LogRecord>& rows) { followed += rows; });
    follower.follow(path, 0);
    // Runs the event loop until all the rows have come, for at most 10 s. The count is awaited
    // first, since comparing the times any earlier could meet a list that is only partly filled.
    QTRY_COMPARE_WITH_TIMEOUT(followed.size(), expected.size(), 10000);
    QCOMPARE(times(followed), expected);
}
