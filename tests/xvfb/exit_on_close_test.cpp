#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/program_run.h"
#include "support/spawned_process.h"
#include "support/xvfb/xvfb_server.h"

// The real program on a real X server: it starts, shows its window, and ends with status 0 as
// soon as the window manager asks the window to close.
class ExitOnCloseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void closes_with_status_zero_data();
    void closes_with_status_zero();

private:
    QProcessEnvironment environment(const QString& home) const;

    XvfbServer xvfb_;
};

void ExitOnCloseTest::initTestCase() {
    QString error;
    QVERIFY2(xvfb_.start(std::chrono::seconds(30), &error), qPrintable(error));
}

QProcessEnvironment ExitOnCloseTest::environment(const QString& home) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xvfb_.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

void ExitOnCloseTest::closes_with_status_zero_data() {
    QTest::addColumn<QString>("icon");  // "built" (the build's own), "none" or "unreadable"
    QTest::addColumn<bool>("icon_error");
    QTest::newRow("with its icon") << "built" << false;
    QTest::newRow("without an icon") << "none" << false;
    QTest::newRow("with an unreadable icon") << "unreadable" << true;
}

void ExitOnCloseTest::closes_with_status_zero() {
    QFETCH(QString, icon);
    QFETCH(bool, icon_error);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString program = QStringLiteral(QUELLARIS_MONITOR_EXE);
    if (icon == QLatin1String("built")) {
        QVERIFY(QFile::exists(QFileInfo(program).dir().filePath(QStringLiteral("app_icon.ico"))));
    } else {
        // A copy of the program in a folder of its own, where it looks for its icon.
        const QString copy = scratch.filePath(QStringLiteral("quellaris-monitor"));
        QVERIFY(QFile::copy(program, copy));
        program = copy;
        if (icon == QLatin1String("unreadable")) {
            QFile broken(scratch.filePath(QStringLiteral("app_icon.ico")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("this is not a Windows icon file");
        }
    }
    QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("home")));

    SpawnedProcess monitor;
    const QString started = monitor.start(
        program, {}, environment(scratch.filePath(QStringLiteral("home"))).toStringList(),
        SpawnedProcess::Capture::Both);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const auto diagnostics = [&monitor] { return QString::fromLocal8Bit(monitor.errors()); };

    // The window manager's view: first wait for the mapped window and describe it, then send it
    // the close request.
    const auto window_manager = [&](const QStringList& options) {
        const ProgramRun helper =
            run_program(QStringLiteral(QUELLARIS_WM_CLOSE_EXE),
                        options + QStringList{QStringLiteral("--timeout"), QStringLiteral("60"),
                                              QString::number(monitor.pid())},
                        environment(scratch.path()));
        if (helper.exit_code != 0) {
            qWarning("%s", qPrintable(QString::fromLocal8Bit(helper.err) + diagnostics()));
            return QStringLiteral("failed");
        }
        return QString::fromLocal8Bit(helper.out).trimmed();
    };
    // Titled, 560 x 640 and not resizable.
    QCOMPARE(window_manager({QStringLiteral("--no-close")}),
             QStringLiteral("title=Quellaris size=560x640 min=560x640 max=560x640"));
    // What the X server shows: the title band at the top, the black readout panel, the status
    // bar at the bottom (polled, as the first paint may come a little after the window maps).
    const auto painted = [&] {
        return window_manager({QStringLiteral("--no-close"), QStringLiteral("--pixel"),
                               QStringLiteral("3,3"), QStringLiteral("--pixel"),
                               QStringLiteral("556,300"), QStringLiteral("--pixel"),
                               QStringLiteral("556,625")})
            .section(QLatin1Char('\n'), 1);
    };
    QTRY_COMPARE_WITH_TIMEOUT(painted(),
                              QStringLiteral("pixel=3,3:#084110\npixel=556,300:#000000\n"
                                             "pixel=556,625:#222222"),
                              30000);
    // Started for good: it keeps running until it is asked to close.
    QVERIFY2(!monitor.wait_for_exit(500), qPrintable(diagnostics()));

    QElapsedTimer since_close;
    since_close.start();
    QVERIFY(window_manager({}) != QLatin1String("failed"));

    // Generous for a loaded machine; in the idle state the program does not wait for anything.
    QVERIFY2(monitor.wait_for_exit(15000), qPrintable(diagnostics()));
    qInfo("ended %lld ms after the close request", static_cast<long long>(since_close.elapsed()));
    QVERIFY(monitor.exited_normally());
    QVERIFY2(monitor.exit_code() == 0, qPrintable(diagnostics()));

    const QString output = QString::fromLocal8Bit(monitor.output());
    if (icon_error) {
        // One line: the fixed prefix and the image reader's own message.
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QLatin1String("Icon engine error: ")), qPrintable(output));
        QVERIFY(lines[0].size() > QStringLiteral("Icon engine error: ").size());
        QVERIFY(output.endsWith(QLatin1Char('\n')));
        qInfo("printed: %s", qPrintable(lines[0]));
    } else {
        QCOMPARE(output, QString());
    }
}

QTEST_GUILESS_MAIN(ExitOnCloseTest)
#include "exit_on_close_test.moc"
