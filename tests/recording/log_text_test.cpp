#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "logfile/log_file_append.h"
#include "logfile/log_row.h"

namespace {

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class LogTextTest : public QObject {
    Q_OBJECT
private slots:
    void file_name_is_the_start_instant_in_the_desktop_folder();
    void header_is_the_nine_column_names();
    void row_is_one_line_of_nine_fields_data();
    void row_is_one_line_of_nine_fields();
    void header_goes_only_into_a_missing_or_empty_file();
    void missing_folder_reports_the_system_error_and_creates_nothing();
    void a_row_never_continues_an_unfinished_line();
    void a_cut_back_that_fails_is_reported();
};

void LogTextTest::file_name_is_the_start_instant_in_the_desktop_folder() {
    const QDateTime start(QDate(2026, 1, 31), QTime(14, 25, 30));
    QCOMPARE(log_file_name(start), QStringLiteral("pm_log_20260131_142530.txt"));
    QCOMPARE(log_file_path(QStringLiteral("/home/ana"), start),
             QStringLiteral("/home/ana/Desktop/pm_log_20260131_142530.txt"));
    // Single-digit parts keep their leading zeros.
    QCOMPARE(log_file_name(QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7))),
             QStringLiteral("pm_log_20270304_050607.txt"));
}

void LogTextTest::header_is_the_nine_column_names() {
    QCOMPARE(log_header_line(),
             QByteArray("Index\tDate\tTime\tSTD_PM1.0\tSTD_PM2.5\tSTD_PM10\tATM_PM1.0\tATM_PM2.5\t"
                        "ATM_PM10") +
                 log_line_ending());
#ifdef Q_OS_WIN
    QCOMPARE(log_line_ending(), QByteArray("\r\n"));
#else
    QCOMPARE(log_line_ending(), QByteArray("\n"));
#endif
}

void LogTextTest::row_is_one_line_of_nine_fields_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected");
    const QDateTime afternoon(QDate(2026, 1, 31), QTime(14, 25, 30));
    QTest::newRow("reading") << 1 << afternoon << QStringList{"12", "20", "25", "11", "19", "24"}
                             << QStringList{"1",  "2026-01-31", "14:25:30", "12", "20",
                                            "25", "11",         "19",       "24"};
    QTest::newRow("no reading yet")
        << 27 << afternoon << QStringList{"-", "-", "-", "-", "-", "-"}
        << QStringList{"27", "2026-01-31", "14:25:30", "-", "-", "-", "-", "-", "-"};
    QTest::newRow("midnight is one instant")
        << 3 << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0))
        << QStringList{"1", "2", "3", "4", "5", "6"}
        << QStringList{"3", "2027-01-01", "00:00:00", "1", "2", "3", "4", "5", "6"};
    // Device text may carry separators inside a value: each becomes one space, nothing else
    // about the value changes.
    QTest::newRow("tab, cr and lf inside values")
        << 4 << afternoon << QStringList{"1\t2", "3\n4", "5\r\n", "\t", " 7 ", "\u03BCg"}
        << QStringList{"4", "2026-01-31", "14:25:30", "1 2", "3 4", "5  ", " ", " 7 ", "\u03BCg"};
}

void LogTextTest::row_is_one_line_of_nine_fields() {
    QFETCH(int, index);
    QFETCH(QDateTime, at);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    PMReading reading;
    for (int i = 0; i < 6; ++i) reading[i] = values[i];

    const QByteArray line = log_row_line(index, at, reading);
    QVERIFY(line.endsWith(log_line_ending()));
    const QByteArray body = line.chopped(log_line_ending().size());
    QVERIFY(!body.contains('\n'));
    QVERIFY(!body.contains('\r'));
    QCOMPARE(QString::fromUtf8(body).split(QLatin1Char('\t')), expected);
}

void LogTextTest::header_goes_only_into_a_missing_or_empty_file() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    const QByteArray row1("1\trow one\n"), row2("2\trow two\n");

    LogAppendOutcome first = append_log_row(path, row1);
    QVERIFY(first.row_written);
    QVERIFY(!first.error);
    QVERIFY(append_log_row(path, row2).row_written);
    QCOMPARE(read_all(path), log_header_line() + row1 + row2);

    // A file that exists but holds nothing (left by another program) still gets its header.
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    write_all(empty, QByteArray());
    QVERIFY(append_log_row(empty, row1).row_written);
    QCOMPARE(read_all(empty), log_header_line() + row1);
}

void LogTextTest::missing_folder_reports_the_system_error_and_creates_nothing() {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Desktop/log.txt"));
    const LogAppendOutcome outcome = append_log_row(path, QByteArray("1\trow\n"));
    QVERIFY(!outcome.row_written);
    QVERIFY(outcome.error);
    QCOMPARE(*outcome.error, QStringLiteral("No such file or directory"));
    QVERIFY(!QDir(home.path()).exists(QStringLiteral("Desktop")));
}

void LogTextTest::a_row_never_continues_an_unfinished_line() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    const QByteArray torn = log_header_line() + QByteArray("1\t2026-01-31\t14:2");
    write_all(path, torn);
    const QByteArray row("2\trow two\n");
    const LogAppendOutcome outcome = append_log_row(path, row);
    QVERIFY(outcome.row_written);
    QVERIFY(!outcome.error);
    QCOMPARE(read_all(path), torn + log_line_ending() + row);
}

// /dev/full takes no byte and cannot be cut back: the failed row and the failed cut-back are
// both reported.
void LogTextTest::a_cut_back_that_fails_is_reported() {
    const LogAppendOutcome outcome =
        append_log_row(QStringLiteral("/dev/full"), QByteArray("1\trow\n"));
    QVERIFY(!outcome.row_written);
    QCOMPARE(outcome.error.value_or(QString()), QStringLiteral("No space left on device"));
    QVERIFY(outcome.restore_error);
    QVERIFY2(!outcome.restore_error->isEmpty(), qPrintable(*outcome.restore_error));
}

QTEST_GUILESS_MAIN(LogTextTest)
#include "log_text_test.moc"
