// The export command without a display: a good log or folder gives a file and status 0; every
// kind of bad input gives one line on standard error and status 2; an output that cannot be
// written gives one line, status 1, and the old file as it was.
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>

#include "logfile/log_messages.h"
#include "logfile/log_row.h"
#include "support/program_run.h"

namespace {

QString cache_home;

// Rollups of the test's recordings are kept in the test's own cache.
ProgramRun run_viewer(const QStringList& arguments) {
    return run_headless(QStringLiteral(QUELLARIS_VIEWER_EXE), arguments, cache_home);
}

QByteArray rows_from(int first_index, const QDateTime& start, int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        const QString value = QString::number((first_index + i) % 30);
        text += log_row_line(first_index + i, start.addSecs(i),
                             {value, value, value, value, value, value});
    }
    return text;
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class ViewerCliTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exports_without_a_display_data();
    void exports_without_a_display();
    void bad_input_data();
    void bad_input();
    void help_and_version();
    void exports_a_folder_as_the_window_reads_it();
    void unwritable_output_keeps_the_old_file_data();
    void unwritable_output_keeps_the_old_file();

private:
    QTemporaryDir dir_;
    QString log_;
};

void ViewerCliTest::initTestCase() {
    cache_home = dir_.filePath(QStringLiteral("cache"));
    log_ = dir_.filePath(QStringLiteral("pm_log_20261216_080000.txt"));
    QByteArray text = log_header_line();
    const QDateTime start(QDate(2026, 12, 16), QTime(8, 0, 0));
    for (int i = 1; i <= 120; ++i) {
        const QString value = QString::number(i % 30);
        text += log_row_line(i, start.addSecs(i), {value, value, value, value, value, value});
    }
    write(log_, text);
    write(dir_.filePath(QStringLiteral("empty.txt")), {});
    write(dir_.filePath(QStringLiteral("binary.txt")), QByteArray("\x7f"
                                                                  "ELF\x02\x01\0\0",
                                                                  8));
    write(dir_.filePath(QStringLiteral("header.txt")), "Name,Value\nA,1\n");
    write(dir_.filePath(QStringLiteral("locked.txt")), text);
    QFile::setPermissions(dir_.filePath(QStringLiteral("locked.txt")), QFileDevice::WriteOwner);
}

void ViewerCliTest::exports_without_a_display_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("range");
    QTest::newRow("png") << "out.png" << QStringList{};
    QTest::newRow("svg") << "out.svg" << QStringList{};
    QTest::newRow("csv in a range")
        << "out.csv" << QStringList{"--from", "2026-12-16T08:00:30", "--to", "2026-12-16 08:01"};
}

void ViewerCliTest::exports_without_a_display() {
    QFETCH(QString, name);
    QFETCH(QStringList, range);
    const QString out = dir_.filePath(name);
    const ProgramRun run = run_viewer(QStringList{"--export", out} + range + QStringList{log_});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exit_code, 0);
    QVERIFY(QFileInfo(out).size() > 0);
    if (name.endsWith(QStringLiteral(".csv"))) {
        QFile csv(out);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll().count('\n'), 1 + 31);  // header and the rows of 08:00:30..08:01:00
    }
}

void ViewerCliTest::bad_input_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");
    const QString missing = dir_.filePath(QStringLiteral("missing.txt"));
    const QString png = dir_.filePath(QStringLiteral("x.png"));
    QTest::newRow("missing") << missing << png << log_no_such_file_message(missing);
    const QString no_recordings = dir_.filePath(QStringLiteral("cache"));
    QDir().mkpath(no_recordings);
    QTest::newRow("folder without recordings")
        << no_recordings << png
        << no_recordings +
               QStringLiteral(": no recordings (pm_log_*.txt) with rows in this folder");
    const QString empty = dir_.filePath(QStringLiteral("empty.txt"));
    QTest::newRow("empty") << empty << png << log_empty_message(empty);
    const QString binary = dir_.filePath(QStringLiteral("binary.txt"));
    QTest::newRow("binary") << binary << png
                            << log_not_a_log_message(binary, QByteArray("\x7f"
                                                                        "ELF\x02\x01\0\0",
                                                                        8));
    const QString header = dir_.filePath(QStringLiteral("header.txt"));
    QTest::newRow("wrong header") << header << png << log_not_a_log_message(header, "Name,Value");
    const QString locked = dir_.filePath(QStringLiteral("locked.txt"));
    QTest::newRow("unreadable") << locked << png
                                << log_unreadable_message(locked,
                                                          QStringLiteral("Permission denied"));
    const QString pdf = dir_.filePath(QStringLiteral("x.pdf"));
    QTest::newRow("unknown format")
        << log_ << pdf << pdf + QStringLiteral(": unknown export format (use .png, .svg or .csv)");
}

void ViewerCliTest::bad_input() {
    QFETCH(QString, log);
    QFETCH(QString, out);
    QFETCH(QString, message);
    if (QTest::currentDataTag() == QByteArray("unreadable") && ::geteuid() == 0) {
        QSKIP("root reads every file");
    }
    const ProgramRun run = run_viewer({QStringLiteral("--export"), out, log});
    QCOMPARE(run.exit_code, 2);
    QCOMPARE(QString::fromLocal8Bit(run.err),
             QStringLiteral("quellaris-viewer: ") + message + u'\n');
    QVERIFY(!QFileInfo::exists(out));
}

void ViewerCliTest::help_and_version() {
    const ProgramRun help = run_viewer({QStringLiteral("--help")});
    QCOMPARE(help.exit_code, 0);
    QVERIFY(help.out.startsWith("Usage: quellaris-viewer [options] [LOG]\n"));
    for (const char* option : {"--export <OUT>", "--from <T>", "--to <T>", "--version"}) {
        QVERIFY2(help.out.contains(option), option);
    }
    const ProgramRun version = run_viewer({QStringLiteral("--version")});
    QCOMPARE(version.exit_code, 0);
    QVERIFY(version.out.startsWith("quellaris-viewer "));
}

void ViewerCliTest::exports_a_folder_as_the_window_reads_it() {
    // Three recordings with gaps between them, and a file named like one that is not a log.
    QTemporaryDir folder;
    const QDateTime start(QDate(2026, 12, 10), QTime(8, 0, 0));
    const std::array<int, 3> counts{100, 50, 70};
    for (int i = 0; i < 3; ++i) {
        const QDateTime begin = start.addDays(i);
        write(folder.filePath(log_file_name(begin)),
              log_header_line() + rows_from(1, begin, counts[i]));
    }
    write(folder.filePath(QStringLiteral("pm_log_20261209_000000.txt")), "not a log\n");
    const QString out = folder.filePath(QStringLiteral("all.csv"));
    const QString cache = cache_home + QStringLiteral("/quellaris");
    QDir(cache).removeRecursively();

    ProgramRun run = run_viewer({QStringLiteral("--export"), out, folder.path()});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exit_code, 0);
    const QByteArray first = read_all(out);
    QCOMPARE(first.count('\n'), 1 + 100 + 50 + 70);
    QVERIFY(first.contains("\r\n50,2026-12-11T08:00:49,"));
    // Rows go straight from the files to the CSV: no rollups are made, so none are cached.
    QCOMPARE(QDir(cache).entryList(QDir::Files).size(), 0);
    run = run_viewer({QStringLiteral("--export"), out, QStringLiteral("--from"),
                      QStringLiteral("2026-12-11"), folder.path()});
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(read_all(out).count('\n'), 1 + 50 + 70);
}

void ViewerCliTest::unwritable_output_keeps_the_old_file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("device");  // a full device behind a link, or a size limit
    for (const char* format : {"png", "svg", "csv"}) {
        const QString name = QStringLiteral("kept.") + format;
        QTest::addRow("full device, %s", format) << name << true;
        QTest::addRow("file size limit, %s", format) << name << false;
    }
}

void ViewerCliTest::unwritable_output_keeps_the_old_file() {
    QFETCH(QString, name);
    QFETCH(bool, device);
    QTemporaryDir out_dir;
    const QString out = out_dir.filePath(name);
    QString reason;
    ProgramRun run;
    if (device) {
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), out));
        reason = QStringLiteral("No space left on device");
        run = run_viewer({QStringLiteral("--export"), out, log_});
    } else {
        // A limit on the size of files a process writes makes every write past it fail, as on
        // a full disk; the signal that would end the program is ignored, so it sees the error.
        const QByteArray old_content(100, 'x');
        write(out, old_content);
        reason = QStringLiteral("File too large");
        run = run_headless(
            QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""),
             QStringLiteral(QUELLARIS_VIEWER_EXE), QStringLiteral("--export"), out, log_},
            cache_home);
        QCOMPARE(read_all(out), old_content);
    }
    QCOMPARE(run.exit_code, 1);
    QCOMPARE(QString::fromLocal8Bit(run.err),
             QStringLiteral("quellaris-viewer: %1: cannot write: %2\n").arg(out, reason));
    if (device) QCOMPARE(QFileInfo(out).symLinkTarget(), QStringLiteral("/dev/full"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(out_dir.path()).entryList(QDir::Files | QDir::System), QStringList{name});
}

QTEST_GUILESS_MAIN(ViewerCliTest)
#include "viewer_cli_test.moc"
