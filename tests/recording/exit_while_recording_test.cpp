#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/spawned_process.h"

class ExitWhileRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void closing_ends_the_process_at_once_and_keeps_the_rows();
};

void ExitWhileRecordingTest::closing_ends_the_process_at_once_and_keeps_the_rows() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
    SpawnedProcess child;
    const QString started = child.start(
        QStringLiteral(QUELLARIS_EXIT_CHILD), {},
        {QStringLiteral("HOME=") + home.path(), QStringLiteral("QT_QPA_PLATFORM=offscreen")},
        SpawnedProcess::Capture::StandardError);
    QVERIFY2(started.isEmpty(), qPrintable(started));

    child.wait_for_output("closing at ", 120000);
    QVERIFY2(child.output().contains("closing at "), child.output().constData());
    // The logging worker is asleep in a 3600 s interval; the process must not wait for it.
    // (The end is seen within a few milliseconds: the wait polls in short steps.)
    QVERIFY(child.wait_for_exit(30000));
    const qint64 ended_at = QElapsedTimer().msecsSinceReference();
    const QByteArray diagnostics = child.output();
    const QByteArray closed_at =
        diagnostics.mid(diagnostics.indexOf("closing at ") + 11).split('\n')[0];
    qInfo("process ended about %lld ms after the window was closed",
          ended_at - closed_at.toLongLong());
    QVERIFY(child.exited_normally());
    QVERIFY2(!diagnostics.contains("close returned"), diagnostics.constData());
    QCOMPARE(child.exit_code(), 0);

    const QDir desktop(home.filePath(QStringLiteral("Desktop")));
    const QStringList logs = desktop.entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    QFile log(desktop.filePath(logs[0]));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.size(), 3);  // header, row 1, and nothing after the last line ending
    QVERIFY(lines[0].startsWith("Index\tDate\tTime\t"));
    QCOMPARE(lines[1].split('\t').size(), 9);
    QVERIFY(lines[1].startsWith("1\t"));
    QVERIFY(lines[2].isEmpty());
}

QTEST_GUILESS_MAIN(ExitWhileRecordingTest)
#include "exit_while_recording_test.moc"
