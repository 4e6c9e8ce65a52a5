// What a screen reader hears from the monitor and the viewer, read over the real AT-SPI stack as
// Orca reads it: every object the keyboard can reach has a name, and the monitor's values say
// which value they are.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "logfile/log_row.h"
#include "support/atspi/accessible_desktop.h"
#include "support/spawned_process.h"

namespace {

constexpr auto DEADLINE = std::chrono::seconds(90);

// The objects a user can reach with Tab (focusable, on screen) that a screen reader would announce
// with nothing but their role, each as the path to it ("frame 'Viewer' > tree ''").
QStringList nameless_focusable(const AccessibleNode& node, const QString& path = {}) {
    const QString here =
        path.isEmpty() ? node.label() : path + QStringLiteral(" > ") + node.label();
    QStringList nameless;
    if (node.has_state(QStringLiteral("focusable")) && node.has_state(QStringLiteral("showing")) &&
        node.name.trimmed().isEmpty() && node.labelled_by.isEmpty()) {
        nameless << here;
    }
    for (const AccessibleNode& child : node.children) nameless << nameless_focusable(child, here);
    return nameless;
}

}  // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void monitor_values_and_buttons_are_named();
    void viewer_stops_are_named();

private:
    // Starts `program` on the desktop; its standard error comes back in failure messages.
    void start(SpawnedProcess* process, const QString& program, const QStringList& arguments);

    AccessibleDesktop desktop_;
    QTemporaryDir home_;
};

void ScreenReaderTest::initTestCase() {
    QVERIFY(home_.isValid());
    const QString error = desktop_.start(DEADLINE);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void ScreenReaderTest::start(SpawnedProcess* process, const QString& program,
                             const QStringList& arguments) {
    const QString error = process->start(program, arguments, desktop_.environment(home_.path()),
                                         SpawnedProcess::Capture::Both);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void ScreenReaderTest::monitor_values_and_buttons_are_named() {
    SpawnedProcess monitor;
    start(&monitor, QStringLiteral(QUELLARIS_MONITOR_EXE), {});
    QString error;
    const std::optional<AccessibleNode> tree = desktop_.tree(
        monitor.pid(),
        [](const AccessibleNode& read) {
            return read.find(QStringLiteral("push button"), QStringLiteral("RECORD")) != nullptr;
        },
        DEADLINE, &error);
    QVERIFY2(tree, qPrintable(error + QString::fromLocal8Bit(monitor.errors())));

    // Each of the six values by its row and column, its reading ("-" before any) in words.
    for (const char* row : {"PM1.0", "PM2.5", "PM10"}) {
        for (const char* column : {"STD", "ATM"}) {
            const QString name =
                QStringLiteral("%1 %2").arg(QLatin1String(row), QLatin1String(column));
            const AccessibleNode* value = tree->find(QStringLiteral("label"), name);
            QVERIFY2(value, qPrintable(name));
            QCOMPARE(value->description, QStringLiteral("no reading"));
        }
    }
    // The arrows by what they do, not by their glyphs; the other buttons by their text.
    for (const char* button :
         {"Shorter interval", "Longer interval", "CONNECT VIA USB", "CONNECT VIA BLE", "RECORD"}) {
        QVERIFY2(tree->find(QStringLiteral("push button"), QLatin1String(button)), button);
    }
    const QStringList nameless = nameless_focusable(*tree);
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u'\n')));
    // What shows stays as it was: the status line's text is its name.
    QVERIFY(tree->find(QStringLiteral("label"),
                       QStringLiteral("System Idle. Please choose a connection protocol above.")));
}

void ScreenReaderTest::viewer_stops_are_named() {
    // An hour of rows a minute apart, with the summary's six series and an episode to list.
    const QString folder = home_.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    QFile log(folder + QStringLiteral("/pm_log_20260701_100000.txt"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(log_header_line());
    const QDateTime first(QDate(2026, 7, 1), QTime(10, 0));
    for (int minute = 0; minute < 60; ++minute) {
        const QString pm2_5 = QString::number(minute < 40 ? 12 : 80);
        log.write(log_row_line(minute + 1, first.addSecs(minute * 60),
                               {"1", "2", "3", "4", pm2_5, "90"}));
    }
    log.close();

    SpawnedProcess viewer;
    start(&viewer, QStringLiteral(QUELLARIS_VIEWER_EXE), {folder});
    QString error;
    const std::optional<AccessibleNode> tree = desktop_.tree(
        viewer.pid(),
        [](const AccessibleNode& read) {
            // Read once the summary holds the log's figures.
            return read.find(QStringLiteral("label"), QStringLiteral("60 rows · 1 recording")) !=
                   nullptr;
        },
        DEADLINE, &error);
    QVERIFY2(tree, qPrintable(error + QString::fromLocal8Bit(viewer.errors())));

    const QStringList nameless = nameless_focusable(*tree);
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u'\n')));
    // The choices are named by their labels (a combo box's own name is its current choice).
    QStringList combo_labels;
    for (const AccessibleNode* node : tree->all()) {
        if (node->role == QLatin1String("combo box")) combo_labels << node->labelled_by;
    }
    QCOMPARE(combo_labels, (QStringList{"Show", "Series"}));
    // The summary's check boxes can be reached and say their series and state.
    const AccessibleNode* summary = tree->find(
        QStringLiteral("table"), QStringLiteral("Series: min, mean and max over the range shown"));
    QVERIFY(summary);
    QVERIFY(summary->has_state(QStringLiteral("focusable")));
    const AccessibleNode* series =
        summary->find(QStringLiteral("table cell"), QStringLiteral("ATM PM2.5"));
    QVERIFY(series);
    QVERIFY(series->has_state(QStringLiteral("checked")));
    QVERIFY(tree->find(QStringLiteral("tree"), QStringLiteral("Episodes")));
    // The chart is a picture that tells its figures, the latest value among them.
    const AccessibleNode* chart =
        tree->find(QStringLiteral("image"), QStringLiteral("Readings chart"));
    QVERIFY(chart);
    QVERIFY2(chart->description.contains(QStringLiteral(
                 "ATM PM2.5: lowest 12.0, mean 34.7, highest 80.0, latest 80.0 µg/m³.")),
             qPrintable(chart->description));
}

QTEST_GUILESS_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
