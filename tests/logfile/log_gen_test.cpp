/*
 * Runs a log-writing command line program and judges it by its exit status, its two output streams
 * and the file it leaves behind. A good run's file goes back through read_log_file(), so writer
 * and reader are checked against each other. A bad run must end with status 2, one line on the
 * error stream and no file. The first test needs a local time zone that skips from 02:00 to 03:00
 * on 29 March 2026.
 */
#include <QTemporaryDir>
#include <QTest>

#include "logfile/log_reader.h"
#include "support/program_run.h"

namespace {

ProgramRun run_log_gen(const QStringList& arguments) {
    // QStringLiteral works on a literal at compile time, so the build must define this macro as a
    // quoted string.
    return run_program(QStringLiteral(QUELLARIS_LOG_GEN), arguments);
}

}  // namespace

class LogGenTest : public QObject {
    Q_OBJECT
private slots:
    void writes_a_log_the_reader_reads_back();
    void ends_now_without_a_start();
    void bad_arguments_give_one_line_and_status_2_data();
    void bad_arguments_give_one_line_and_status_2();
};

void LogGenTest::writes_a_log_the_reader_reads_back() {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("pm_log_20260329_015957.txt"));
    // Across the switch to summer time of the test's time zone: the local clock jumps an hour.
    const ProgramRun run =
        run_log_gen({"--rows", "5", "--interval", "2", "--start", "2026-03-29T01:59:57", out});
    QCOMPARE(run.exit_code, 0);
    const LogReadResult result = read_log_file(out);
    QVERIFY(!result.error);
    QCOMPARE(result.records.size(), 5);
    QCOMPARE(result.skipped_rows, 0);
    const qint64 start = QDateTime(QDate(2026, 3, 29), QTime(1, 59, 57)).toMSecsSinceEpoch();
    for (int i = 0; i < 5; ++i) {
        const LogRecord& record = result.records[i];
        QCOMPARE(record.index, i + 1);
        // Instants stay 2 s apart although the clock jumps: 01:59:57, 01:59:59, then 03:00:01,
        // 4000 ms after the start.
        QCOMPARE(record.msecs_since_epoch, start + i * 2000);
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(record.kinds[column], LogFieldKind::Number);
        }
        // PM1.0 <= PM2.5 <= PM10 in each series.
        QVERIFY(record.values[0] <= record.values[1] && record.values[1] <= record.values[2]);
        QVERIFY(record.values[3] <= record.values[4] && record.values[4] <= record.values[5]);
    }
    // The records hold instants only, so the raw text is searched for the local clock time that
    // was written.
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\t03:00:01\t"));
}

void LogGenTest::ends_now_without_a_start() {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("log.txt"));
    // Rows carry whole seconds, so the lower bound is cut to a whole second too. A run begun at
    // 12:00:00.700 may rightly end with a row at 12:00:00.
    const qint64 before = QDateTime::currentSecsSinceEpoch() * 1000;
    const ProgramRun run = run_log_gen({"--rows", "3", "--interval", "60", out});
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(run.exit_code, 0);
    const LogReadResult result = read_log_file(out);
    QCOMPARE(result.records.size(), 3);
    QVERIFY(result.records.last().msecs_since_epoch >= before);
    QVERIFY(result.records.last().msecs_since_epoch <= after);
    // Three rows have two gaps of 60 s between them, hence 120000 ms.
    QCOMPARE(result.records.last().msecs_since_epoch - result.records.first().msecs_since_epoch,
             qint64(120000));
}

void LogGenTest::bad_arguments_give_one_line_and_status_2_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList{} << "--rows is missing";
    QTest::newRow("no output") << QStringList{"--rows", "3"} << "the output file is missing";
    QTest::newRow("no rows value") << QStringList{"OUT", "--rows"} << "--rows needs a value";
    QTest::newRow("zero rows") << QStringList{"--rows", "0", "OUT"}
                               << "--rows: not a whole number from 1 to 2147483647: 0";
    QTest::newRow("rows not a number") << QStringList{"--rows", "many", "OUT"}
                                       << "--rows: not a whole number from 1 to 2147483647: many";
    QTest::newRow("zero interval")
        << QStringList{"--rows", "3", "--interval", "0", "OUT"}
        << "--interval: not a whole number of seconds from 1 to 86400: 0";
    QTest::newRow("bad start") << QStringList{"--rows", "3", "--start", "yesterday", "OUT"}
                               << "--start: not an ISO 8601 date and time: yesterday";
    QTest::newRow("unknown option")
        << QStringList{"--rows", "3", "--fast", "OUT"} << "unknown option: --fast";
    QTest::newRow("two outputs") << QStringList{"--rows", "3", "A", "B"}
                                 << "more than one output file: B";
    // The expected text stops after the colon because only the start of the message is compared;
    // the reason that follows is left open.
    QTest::newRow("folder missing")
        << QStringList{"--rows", "3", "/nonexistent/dir/log.txt"} << "/nonexistent/dir/log.txt: ";
}

void LogGenTest::bad_arguments_give_one_line_and_status_2() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Relative names such as OUT, A and B then resolve inside this row's new folder, which the
    // last check expects to find empty.
    QDir::setCurrent(dir.path());
    const ProgramRun run = run_log_gen(arguments);
    QCOMPARE(run.exit_code, 2);
    QCOMPARE(run.err.count('\n'), 1);
    // The stream's text is passed along so that a failure shows what the program really said.
    QVERIFY2(run.err.startsWith("quellaris-log-gen: " + message.toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(LogGenTest)
#include "log_gen_test.moc"
