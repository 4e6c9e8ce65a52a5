#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "disk_full_scenario.h"
#include "logfile/log_row.h"
#include "support/program_run.h"

class DiskFullTest : public QObject {
    Q_OBJECT
private slots:
    void half_written_row_is_cut_off_and_its_index_reused();
};

void DiskFullTest::half_written_row_is_cut_off_and_its_index_reused() {
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
    const ProgramRun child = run_program(QStringLiteral(QUELLARIS_DISK_FULL_CHILD), {home.path()});
    const QByteArray printed = child.out;
    // -1: it crashed or did not end within two minutes.
    QVERIFY2(child.exit_code == 0, qPrintable(QStringLiteral("exit %1: %2")
                                                  .arg(child.exit_code)
                                                  .arg(QString::fromLocal8Bit(child.err))));

    // Every pass that met the limit said so with the system's words, and the file holds only
    // complete rows, each written by the first pass after the limit was lifted.
    QList<QByteArray> faults = printed.trimmed().split('\n');
    // A file created by a pass whose row failed is taken away again, header and all.
    QCOMPARE(faults.takeFirst(), QByteArray("file after a failed first row: absent"));
    QVERIFY(faults.size() >= 2);
    for (const QByteArray& line : faults) {
        QCOMPARE(line, QByteArray("Disk Write Fault Error: File too large"));
    }
    QFile log(log_file_path(home.path(), disk_full_scenario::START));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(),
             log_header_line() +
                 log_row_line(1, disk_full_scenario::START, disk_full_scenario::READING) +
                 log_row_line(2, disk_full_scenario::START, disk_full_scenario::READING));
}

QTEST_GUILESS_MAIN(DiskFullTest)
#include "disk_full_test.moc"
