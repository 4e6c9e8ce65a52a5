#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class ExitWhileRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void closing_ends_the_process_at_once_and_keeps_the_rows();
};

void ExitWhileRecordingTest::closing_ends_the_process_at_once_and_keeps_the_rows() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    qint64 ended_at = 0;
    connect(&child, &QProcess::finished, this,
            [&ended_at] { ended_at = QElapsedTimer().msecsSinceReference(); });
    child.start(QStringLiteral(QUELLARIS_EXIT_CHILD), {});
    QVERIFY(child.waitForStarted());

    QByteArray diagnostics;
    while (!diagnostics.contains("closing at ") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        diagnostics += child.readAllStandardError();
    }
    QVERIFY2(diagnostics.contains("closing at "), diagnostics.constData());
    // The logging worker is asleep in a 3600 s interval; the process must not wait for it.
    // (It may have ended already while its last words were read.)
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
    diagnostics += child.readAllStandardError();
    const QByteArray closed_at =
        diagnostics.mid(diagnostics.indexOf("closing at ") + 11).split('\n')[0];
    qInfo("process ended about %lld ms after the window was closed",
          ended_at - closed_at.toLongLong());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(!diagnostics.contains("close returned"), diagnostics.constData());
    QCOMPARE(child.exitCode(), 0);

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
