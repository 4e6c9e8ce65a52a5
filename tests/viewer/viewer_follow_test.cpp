// The viewer's model reads a log the monitor is writing, then follows it: rows appended by the
// monitor's own row writer show up, a torn last line waits for its end, a shrunk file is read
// again from its start.
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <cmath>

#include "logfile/log_file_append.h"
#include "logfile/log_row.h"
#include "viewer/log_view_model.h"

namespace {

constexpr int WAIT_MS = 15000;
const QDateTime START(QDate(2026, 12, 16), QTime(8, 0, 0));

PMReading reading_of(int value) {
    const QString text = QString::number(value);
    return {text, text, text, QString::number(value + 1), text, QStringLiteral("-")};
}

QByteArray row_of(int index, int value) {
    return log_row_line(index, START.addSecs(index), reading_of(value));
}

void append_row(const QString& path, int index, int value) {
    const LogAppendOutcome outcome = append_log_row(path, row_of(index, value));
    QVERIFY(outcome.row_written);
}

void append_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The STD PM1.0 column, which holds each row's value.
std::vector<double> first_column(const LogViewModel& model) { return model.columns().values[0]; }

}  // namespace

class ViewerFollowTest : public QObject {
    Q_OBJECT
private slots:
    void follows_rows_the_monitor_appends();
    void reads_a_shrunk_file_again_from_its_start();
};

void ViewerFollowTest::follows_rows_the_monitor_appends() {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("pm_log_20261216_080000.txt"));
    for (int i = 1; i <= 3; ++i) append_row(path, i, 10 * i);

    LogViewModel model;
    QSignalSpy added(&model, &LogViewModel::rows_added);
    model.open(path);
    QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), WAIT_MS);
    QCOMPARE(first_column(model), (std::vector<double>{10, 20, 30}));

    for (int i = 4; i <= 6; ++i) append_row(path, i, 10 * i);
    QTRY_COMPARE_WITH_TIMEOUT(model.columns().size(), qsizetype(6), WAIT_MS);
    QVERIFY(!added.isEmpty());
    QCOMPARE(first_column(model), (std::vector<double>{10, 20, 30, 40, 50, 60}));
    QCOMPARE(model.columns().values[3].back(), 61.0);
    QVERIFY(std::isnan(model.columns().values[5].back()));  // "-" is a gap, not a zero
    QCOMPARE(model.columns().indexes.back(), qint64(6));
    QCOMPARE(model.columns().seconds.back(), double(START.addSecs(6).toSecsSinceEpoch()));

    // A row written in two pieces counts once, whole, when its line feed arrives; the first
    // piece alone is neither a row nor a malformed one.
    const QByteArray torn = row_of(7, 70);
    append_bytes(path, torn.left(torn.size() / 2));
    QTest::qWait(1500);
    QCOMPARE(model.columns().size(), qsizetype(6));
    QCOMPARE(model.skipped_rows(), qint64(0));
    append_bytes(path, torn.mid(torn.size() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(model.columns().size(), qsizetype(7), WAIT_MS);
    QCOMPARE(first_column(model).back(), 70.0);
    QCOMPARE(model.skipped_rows(), qint64(0));

    // A malformed row is skipped and counted; the rows after it still come.
    append_bytes(path, "8\t2026-12-16\t08:00:08\t1\tlots\t3\t4\t5\t6\n");
    append_row(path, 9, 90);
    QTRY_COMPARE_WITH_TIMEOUT(model.columns().size(), qsizetype(8), WAIT_MS);
    QCOMPARE(model.skipped_rows(), qint64(1));
}

void ViewerFollowTest::reads_a_shrunk_file_again_from_its_start() {
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("pm_log_20261216_080000.txt"));
    for (int i = 1; i <= 4; ++i) append_row(path, i, i);

    LogViewModel model;
    model.open(path);
    QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), WAIT_MS);
    QCOMPARE(model.columns().size(), qsizetype(4));

    // The file is cut back below what was read and written anew.
    // Replaced in one step, so the file is never seen empty on its way.
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log_header_line() + row_of(1, 100));
    QVERIFY(file.commit());
    append_row(path, 2, 200);
    QTRY_COMPARE_WITH_TIMEOUT(first_column(model), (std::vector<double>{100, 200}), WAIT_MS);
}

QTEST_GUILESS_MAIN(ViewerFollowTest)
#include "viewer_follow_test.moc"
