// What a screen reader hears from the monitor and the viewer, read over the real AT-SPI stack as
// Orca reads it: every object the keyboard can reach has a name, the monitor's values say which
// value they are, the viewer's charts tell their figures and its calendar each day's.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    // In English, with dates and numbers in their plain form, whatever the machine's language.
    const QStringList language{QStringLiteral("LC_ALL=C.UTF-8"), QStringLiteral("LANGUAGE")};
    const QString error =
        process->start(program, arguments, desktop_.environment(home_.path()) + language,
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
    // A day of rows a minute apart (1 July of local standard time, UTC+1), with the summary's
    // six series and, in its last 20 minutes, an episode to list. Its PM2.5 mean, 12.9 µg/m³,
    // is Moderate.
    const QString folder = home_.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder));
    QFile log(folder + QStringLiteral("/pm_log_20260701_000000.txt"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(log_header_line());
    const QDateTime first(QDate(2026, 7, 1), QTime(0, 0), Qt::OffsetFromUTC, 3600);
    constexpr int MINUTES = 24 * 60;
    for (int minute = 0; minute < MINUTES; ++minute) {
        const QString pm2_5 = QString::number(minute < MINUTES - 20 ? 12 : 80);
        log.write(log_row_line(minute + 1, first.addSecs(minute * 60).toLocalTime(),
                               {"1", "2", "3", "4", pm2_5, "90"}));
    }
    log.close();
    const QString readings_figures =
        QStringLiteral("ATM PM2.5: lowest 12.0, mean 12.9, highest 80.0, latest 80.0 µg/m³.");

    SpawnedProcess viewer;
    start(&viewer, QStringLiteral(QUELLARIS_VIEWER_EXE), {folder});
    QString error;
    const std::optional<AccessibleNode> tree = desktop_.tree(
        viewer.pid(),
        [&](const AccessibleNode& read) {
            // Read once the chart tells the whole log's figures.
            const AccessibleNode* chart =
                read.find(QStringLiteral("image"), QStringLiteral("Readings chart"));
            return chart != nullptr && chart->description.contains(readings_figures);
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
    // The chart is a picture that tells its figures, the latest value among them (the tree was
    // read once it did).
    QVERIFY(tree->find(QStringLiteral("image"), QStringLiteral("Readings chart")));

    // The calendar, chosen as a user does (Alt+S, then the arrows past Raw readings, Hourly,
    // Daily and NowCast), is a table whose cells say each day's mean and AQI category.
    error = desktop_.press_keys(
        viewer.pid(), {QStringLiteral("alt+s"), QStringLiteral("Down"), QStringLiteral("Down"),
                       QStringLiteral("Down"), QStringLiteral("Down")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString day = QStringLiteral("Wednesday, 1 July 2026, 12.9 µg/m³, Moderate");
    const std::optional<AccessibleNode> with_calendar = desktop_.tree(
        viewer.pid(),
        [&](const AccessibleNode& read) {
            const AccessibleNode* calendar =
                read.find(QStringLiteral("table"), QStringLiteral("Calendar"));
            return calendar != nullptr && calendar->has_state(QStringLiteral("showing")) &&
                   calendar->find(QStringLiteral("table cell"), day) != nullptr;
        },
        DEADLINE, &error);
    QVERIFY2(with_calendar, qPrintable(error + QString::fromLocal8Bit(viewer.errors())));
    const QStringList nameless_with_calendar = nameless_focusable(*with_calendar);
    QVERIFY2(nameless_with_calendar.isEmpty(), qPrintable(nameless_with_calendar.join(u'\n')));
}

QTEST_GUILESS_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
