// The export command without a display: a good log gives a file and status 0; every kind of
// bad input gives one line on standard error and status 2.
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest/QtTest>

#include "logfile/log_messages.h"
#include "logfile/log_row.h"
#include "support/program_run.h"

namespace {

ProgramRun run_viewer(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The export must choose its own platform: no display, no platform asked for.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return run_program(QStringLiteral(QUELLARIS_VIEWER_EXE), arguments, environment);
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

private:
    QTemporaryDir dir_;
    QString log_;
};

void ViewerCliTest::initTestCase() {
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
    QTest::newRow("folder") << dir_.path() << png << log_folder_message(dir_.path());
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

QTEST_GUILESS_MAIN(ViewerCliTest)
#include "viewer_cli_test.moc"
