#include "logfile/log_follower.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <cstdio>

#include "logfile/log_file_append.h"
#include "logfile/log_row.h"

namespace {

constexpr int WAIT_MS = 10000;

const QDateTime START(QDate(2026, 1, 31), QTime(23, 59, 58));

PMReading reading_of(int value) {
    const QString text = QString::number(value);
    return {text, text, text, text, text, QStringLiteral("-")};
}

// Appends a row the way the monitor does, with all six values derived from `value`.
void append_row(const QString& path, int index, int value) {
    const LogAppendOutcome outcome =
        append_log_row(path, log_row_line(index, START.addSecs(index), reading_of(value)));
    QVERIFY(outcome.row_written);
    QVERIFY(!outcome.error);
}

void write_file(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a follower reported, lived through in the test's thread.
struct Seen : QObject {
    // `same_thread`: the follower lives in this thread, so its row_lines() can be checked.
    explicit Seen(LogFollower* follower, bool same_thread = true) {
        connect(follower, &LogFollower::rows_appended, this,
                [this, follower, same_thread](const QList<LogRecord>& rows) {
                    this->rows += rows;
                    if (same_thread) check_lines(*follower, rows);
                });
        connect(follower, &LogFollower::rows_skipped, this,
                [this](int count) { skipped += count; });
        connect(follower, &LogFollower::restarted, this, [this] { ++restarts; });
        connect(follower, &LogFollower::file_error, this,
                [this](const QString& message) { errors.append(message); });
    }
    // Index and first value of every row, "3:30".
    QStringList summary() const {
        QStringList items;
        for (const LogRecord& row : rows) {
            items.append(QStringLiteral("%1:%2").arg(row.index).arg(row.values[0]));
        }
        return items;
    }
    // The viewer builds its rollups' byte ranges from row_lines(): each must hold its row's line.
    void check_lines(const LogFollower& follower, const QList<LogRecord>& rows) {
        QFile file(follower.path());
        if (!file.open(QIODevice::ReadOnly) ||
            follower.row_lines().size() != static_cast<std::size_t>(rows.size())) {
            ++wrong_lines;
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const LogLineSpan span = follower.row_lines()[static_cast<std::size_t>(i)];
            file.seek(span.start);
            const QByteArray line = file.read(span.end - span.start);
            const std::optional<LogRecord> row = parse_log_row(line.chopped(1));
            if (!line.endsWith('\n') || !row || row->index != rows[i].index ||
                row->values[0] != rows[i].values[0]) {
                ++wrong_lines;
            }
        }
    }
    QList<LogRecord> rows;
    int wrong_lines = 0;
    int skipped = 0;
    int restarts = 0;
    QStringList errors;
};

}  // namespace

class LogFollowerTest : public QObject {
    Q_OBJECT
private slots:
    void follows_the_monitor_writer_from_another_thread();
    void goes_on_from_the_given_offset();
    void reads_a_torn_line_once_complete();
    void skips_and_counts_a_malformed_row();
    void row_cut_back_by_the_writer_is_not_a_shrink();
    void shrinking_file_follows_the_policy_data();
    void shrinking_file_follows_the_policy();
    void replaced_file_is_read_from_its_start_data();
    void replaced_file_is_read_from_its_start();
    void file_that_is_not_a_log_is_reported();
};

void LogFollowerTest::follows_the_monitor_writer_from_another_thread() {
    QTemporaryDir dir;
    const QString path = dir.filePath(log_file_name(START));
    QThread thread;
    auto* follower = new LogFollower(LogFollower::OnShrink::ReadFromStart);
    Seen seen(follower, false);
    // Set up before the thread starts; its timers move with it.
    follower->follow(path, 0);
    follower->moveToThread(&thread);
    connect(&thread, &QThread::finished, follower, &QObject::deleteLater);
    thread.start();

    // Not there yet: said once, and the file is picked up as soon as the recording creates it.
    QTRY_COMPARE_WITH_TIMEOUT(seen.errors, QStringList{path + QStringLiteral(": no such file")},
                              WAIT_MS);
    for (int index = 1; index <= 3; ++index) append_row(path, index, index * 10);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 3, WAIT_MS);
    for (int index = 4; index <= 5; ++index) {
        append_row(path, index, index * 10);
        QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), index, WAIT_MS);
    }
    QCOMPARE(seen.summary(), (QStringList{"1:10", "2:20", "3:30", "4:40", "5:50"}));
    const LogRecord& last = seen.rows.last();
    QCOMPARE(last.msecs_since_epoch, START.addSecs(5).toMSecsSinceEpoch());
    QCOMPARE(last.kinds[5], LogFieldKind::Missing);
    QCOMPARE(seen.skipped, 0);
    QCOMPARE(seen.restarts, 0);
    QCOMPARE(seen.errors.size(), 1);

    thread.quit();
    QVERIFY(thread.wait(WAIT_MS));
}

void LogFollowerTest::goes_on_from_the_given_offset() {
    QTemporaryDir dir;
    const QString path = dir.filePath(log_file_name(START));
    for (int index = 1; index <= 2; ++index) append_row(path, index, index);
    const LogReadResult known = read_log_file(path);
    QCOMPARE(known.records.size(), 2);

    LogFollower follower(LogFollower::OnShrink::FollowFromNewEnd);
    Seen seen(&follower);
    follower.follow(path, known.consumed_bytes);
    append_row(path, 3, 3);
    QTRY_COMPARE_WITH_TIMEOUT(seen.summary(), QStringList{"3:3"}, WAIT_MS);
}

void LogFollowerTest::reads_a_torn_line_once_complete() {
    QTemporaryDir dir;
    const QString path = dir.filePath(log_file_name(START));
    append_row(path, 1, 1);
    const QByteArray row2 = log_row_line(2, START.addSecs(2), reading_of(2));
    write_file(path, row2.left(20), QIODevice::Append);

    LogFollower follower(LogFollower::OnShrink::ReadFromStart);
    Seen seen(&follower);
    follower.follow(path, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 1, WAIT_MS);
    // The follower has looked at the torn line; the row arrives once, whole, when it completes.
    QTRY_COMPARE_WITH_TIMEOUT(follower.consumed_bytes(), QFileInfo(path).size() - 20, WAIT_MS);
    write_file(path, row2.mid(20), QIODevice::Append);
    append_row(path, 3, 3);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 3, WAIT_MS);
    QCOMPARE(seen.summary(), (QStringList{"1:1", "2:2", "3:3"}));
    QCOMPARE(seen.skipped, 0);
}

void LogFollowerTest::skips_and_counts_a_malformed_row() {
    QTemporaryDir dir;
    const QString path = dir.filePath(log_file_name(START));
    append_row(path, 1, 1);
    LogFollower follower(LogFollower::OnShrink::ReadFromStart);
    Seen seen(&follower);
    follower.follow(path, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 1, WAIT_MS);
    write_file(path, "2\t2026-02-30\t00:00:00\t1\t2\t3\t4\t5\t6\n", QIODevice::Append);
    append_row(path, 3, 3);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 2, WAIT_MS);
    QCOMPARE(seen.summary(), (QStringList{"1:1", "3:3"}));
    QCOMPARE(seen.skipped, 1);
}

void LogFollowerTest::row_cut_back_by_the_writer_is_not_a_shrink() {
    QTemporaryDir dir;
    const QString path = dir.filePath(log_file_name(START));
    append_row(path, 1, 1);
    LogFollower follower(LogFollower::OnShrink::ReadFromStart);
    Seen seen(&follower);
    follower.follow(path, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 1, WAIT_MS);
    // A write that failed half-way is cut back to where it began (disk full); the next pass
    // writes the same index with other values. The follower must not join the two.
    const qint64 before = QFileInfo(path).size();
    write_file(path, log_row_line(2, START.addSecs(2), reading_of(7)).left(30), QIODevice::Append);
    QTest::qWait(1200);  // time for a look at the torn row; the checks below hold either way
    QVERIFY(QFile::resize(path, before));
    append_row(path, 2, 2);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 2, WAIT_MS);
    QCOMPARE(seen.summary(), (QStringList{"1:1", "2:2"}));
    QCOMPARE(seen.skipped, 0);
    QCOMPARE(seen.restarts, 0);
}

void LogFollowerTest::shrinking_file_follows_the_policy_data() {
    QTest::addColumn<LogFollower::OnShrink>("policy");
    QTest::addColumn<bool>("recreate");  // removed and written again, instead of cut short
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("restarts");
    QTest::newRow("read from start, cut short")
        << LogFollower::OnShrink::ReadFromStart << false << QStringList{"1:1", "2:99"} << 1;
    QTest::newRow("read from start, created again")
        << LogFollower::OnShrink::ReadFromStart << true << QStringList{"1:1", "2:99"} << 1;
    QTest::newRow("follow from new end, cut short")
        << LogFollower::OnShrink::FollowFromNewEnd << false << QStringList{"2:99"} << 0;
}

void LogFollowerTest::shrinking_file_follows_the_policy() {
    QFETCH(LogFollower::OnShrink, policy);
    QFETCH(bool, recreate);
    QTemporaryDir dir;
    const QString path = dir.filePath(log_file_name(START));
    for (int index = 1; index <= 3; ++index) append_row(path, index, index);

    LogFollower follower(policy);
    Seen seen(&follower);
    follower.follow(path, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 3, WAIT_MS);
    seen.rows.clear();

    // Back to the header and the first row, then a new second row.
    const QByteArray kept = log_header_line() + log_row_line(1, START.addSecs(1), reading_of(1));
    if (recreate) {
        QVERIFY(QFile::remove(path));
        write_file(path, kept, QIODevice::WriteOnly);
    } else {
        QVERIFY(QFile::resize(path, kept.size()));
    }
    // The new row comes only once the shrink was seen: with it, the file could be as long as
    // before.
    QTRY_COMPARE_WITH_TIMEOUT(follower.consumed_bytes(), kept.size(), WAIT_MS);
    append_row(path, 2, 99);
    QFETCH(QStringList, after);
    QTRY_COMPARE_WITH_TIMEOUT(seen.summary(), after, WAIT_MS);
    QTEST(seen.restarts, "restarts");
    QCOMPARE(seen.wrong_lines, 0);
}

void LogFollowerTest::replaced_file_is_read_from_its_start_data() {
    QTest::addColumn<LogFollower::OnShrink>("policy");
    QTest::addColumn<int>("rows");  // in the replacement, the followed file has 3
    QTest::newRow("read from start, same size") << LogFollower::OnShrink::ReadFromStart << 3;
    QTest::newRow("read from start, longer") << LogFollower::OnShrink::ReadFromStart << 5;
    QTest::newRow("follow from new end, same size") << LogFollower::OnShrink::FollowFromNewEnd << 3;
    QTest::newRow("follow from new end, longer") << LogFollower::OnShrink::FollowFromNewEnd << 5;
}

void LogFollowerTest::replaced_file_is_read_from_its_start() {
    QFETCH(LogFollower::OnShrink, policy);
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(log_file_name(START));
    for (int index = 1; index <= 3; ++index) append_row(path, index, index);
    LogFollower follower(policy);
    Seen seen(&follower);
    follower.follow(path, 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen.rows.size(), 3, WAIT_MS);
    seen.rows.clear();

    // Saved by rename, as editors and restores do: other values, the size never below before.
    const QString replacement = dir.filePath(QStringLiteral("replacement"));
    QStringList expected;
    for (int index = 1; index <= rows; ++index) {
        append_row(replacement, index, index + 5);
        expected.append(QStringLiteral("%1:%2").arg(index).arg(index + 5));
    }
    QVERIFY(::rename(QFile::encodeName(replacement).constData(),
                     QFile::encodeName(path).constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen.summary(), expected, WAIT_MS);
    QCOMPARE(seen.restarts, 1);
    QCOMPARE(seen.wrong_lines, 0);
}

void LogFollowerTest::file_that_is_not_a_log_is_reported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    write_file(path, "shopping list\n1\t2026-01-31\t14:25:30\t1\t2\t3\t4\t5\t6\n",
               QIODevice::WriteOnly);
    LogFollower follower(LogFollower::OnShrink::ReadFromStart);
    Seen seen(&follower);
    follower.follow(path, 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        seen.errors,
        QStringList{path + ": not a measurement log (the first line is not the log header)"},
        WAIT_MS);
    write_file(path, "2\t2026-01-31\t14:25:31\t1\t2\t3\t4\t5\t6\n", QIODevice::Append);
    // Still nothing read after more polls, and the trouble is not said again.
    QTest::qWait(1500);
    QVERIFY(seen.rows.isEmpty());
    QCOMPARE(seen.errors.size(), 1);
}

QTEST_GUILESS_MAIN(LogFollowerTest)
#include "log_follower_test.moc"
