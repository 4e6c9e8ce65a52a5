#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "logfile/log_row.h"
#include "support/test_platform.h"

namespace {

const QDateTime START(QDate(2026, 1, 31), QTime(14, 25, 30));

// A window in the connected look, so the record button can be clicked as a user would.
struct ConnectedApp {
    TestPlatform platform;
    std::unique_ptr<TestApp> test;
    PCMonitorApp* app = nullptr;

    ConnectedApp() {
        platform.clock->pin(START);
        test = std::make_unique<TestApp>(platform);
        app = test->app.get();
        bring_up_link(*app);
        app->_update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("up"));
        drain_posted(*app);
    }

    QString desktop_file(const QDateTime& start) const {
        return QDir(platform.home_dir.path())
            .filePath(QStringLiteral("Desktop/") + log_file_name(start));
    }

    template <typename T>
    T field(T PCMonitorApp::*member) {
        std::lock_guard guard(app->app_lock);
        return app->*member;
    }
};

// The lines of a log file, each split into its fields; every line must end with the line ending.
QList<QStringList> log_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QList<QStringList> lines;
    if (bytes.isEmpty()) return lines;
    if (!bytes.endsWith(log_line_ending())) {
        qWarning("log ends inside a line");
        return {};
    }
    for (const QByteArray& line : bytes.chopped(log_line_ending().size()).split('\n')) {
        lines.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    }
    return lines;
}

QList<QStringList> rows_of(const QString& path) { return log_lines(path).mid(1); }

QStringList indexes(const QList<QStringList>& rows) {
    QStringList result;
    for (const QStringList& row : rows) result.append(row.value(0));
    return result;
}

QStringList counting_from_one(qsizetype count) {
    QStringList result;
    for (qsizetype i = 1; i <= count; ++i) result.append(QString::number(i));
    return result;
}

const QStringList HEADER{"Index",    "Date",      "Time",      "STD_PM1.0", "STD_PM2.5",
                         "STD_PM10", "ATM_PM1.0", "ATM_PM2.5", "ATM_PM10"};

QString painted_colour(QWidget* widget) {
    return widget->grab().toImage().pixelColor(5, 5).name(QColor::HexRgb).toUpper();
}

}  // namespace

class RecordingTest : public QObject {
    Q_OBJECT
private slots:
    void stepper_data();
    void stepper();
    void records_a_row_per_interval_until_stopped();
    void rows_never_mix_two_readings();
    void stop_and_restart_leaves_one_pair_of_workers();
    void recordings_in_one_second_share_a_file();
    void missing_desktop_costs_a_row_per_pass_not_the_recording();
    void stop_from_a_link_thread_is_posted_and_spares_a_newer_recording();
    void click_queued_before_a_lost_link_starts_nothing();
};

void RecordingTest::stepper_data() {
    QTest::addColumn<QString>("presses");  // '<' and '>' are the arrows, 'R' the record button
    QTest::addColumn<int>("interval");
    QTest::newRow("down at 1") << "<" << 1;
    QTest::newRow("up three times") << ">>>" << 4;
    QTest::newRow("up, down") << "><" << 1;
    QTest::newRow("arrows during a recording") << ">R><<" << 2;
    QTest::newRow("arrows after a recording") << ">RR>" << 3;
}

void RecordingTest::stepper() {
    QFETCH(QString, presses);
    QFETCH(int, interval);
    ConnectedApp fixture;
    PCMonitorApp& app = *fixture.app;
    auto* down = app.root->findChild<QPushButton*>(QStringLiteral("btn_interval_down"));
    auto* up = app.root->findChild<QPushButton*>(QStringLiteral("btn_interval_up"));
    QVERIFY(down && up);
    for (QChar press : presses) {
        if (press == QLatin1Char('<')) down->click();
        if (press == QLatin1Char('>')) up->click();
        if (press == QLatin1Char('R')) app.btn_record->click();
        // The arrows stay enabled during a recording; they just do nothing.
        QVERIFY(down->isEnabled() && up->isEnabled());
    }
    QCOMPARE(fixture.field(&PCMonitorApp::record_interval), interval);
    QCOMPARE(app.lbl_config_title->text(),
             QStringLiteral("Record data every %1 seconds").arg(interval));
    QCOMPARE(app.lbl_interval_box->text(), QStringLiteral("%1 s").arg(interval));
}

void RecordingTest::records_a_row_per_interval_until_stopped() {
    ConnectedApp fixture;
    PCMonitorApp& app = *fixture.app;
    const QString path = fixture.desktop_file(START);
    QElapsedTimer since_start;
    since_start.start();
    app.btn_record->click();

    QCOMPARE(fixture.field(&PCMonitorApp::current_log_filename), path);
    QCOMPARE(app.btn_record->text(), QStringLiteral("STOP RECORD"));
    QCOMPARE(painted_colour(app.btn_record), QStringLiteral("#800000"));
    QVERIFY(!app.lbl_stopwatch->isHidden());
    QCOMPARE(app.lbl_stopwatch->text(), QStringLiteral("Elapsed Time: 0s"));

    // The first row is written at once, before any reading arrived.
    QTRY_COMPARE_WITH_TIMEOUT(rows_of(path).size(), 1, 10000);
    {
        std::lock_guard guard(app.app_lock);
        app.latest_data = {"12", "20\t1", "25", "11", "19\n", "24"};
    }
    QTRY_VERIFY_WITH_TIMEOUT(rows_of(path).size() >= 4, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(app.lbl_stopwatch->text() != QStringLiteral("Elapsed Time: 0s"), 5000);
    app.btn_record->click();
    const QList<QStringList> lines = log_lines(path);
    const qint64 seconds = since_start.elapsed() / 1000;

    QCOMPARE(lines.value(0), HEADER);
    const QList<QStringList> rows = lines.mid(1);
    // Each row after the first waits a whole interval, so there are never more than that allows.
    QVERIFY2(rows.size() <= seconds + 1, qPrintable(QString::number(rows.size())));
    QCOMPARE(indexes(rows), counting_from_one(rows.size()));
    QCOMPARE(rows[0], (QStringList{"1", "2026-01-31", "14:25:30", "-", "-", "-", "-", "-", "-"}));
    for (const QStringList& row : rows.mid(1)) {
        QCOMPARE(row.mid(1),
                 (QStringList{"2026-01-31", "14:25:30", "12", "20 1", "25", "11", "19 ", "24"}));
    }

    QCOMPARE(app.btn_record->text(), QStringLiteral("RECORD"));
    QCOMPARE(painted_colour(app.btn_record), QStringLiteral("#084110"));
    QVERIFY(app.lbl_stopwatch->isHidden());
    QVERIFY(!fixture.field(&PCMonitorApp::is_recording));
    QVERIFY(!fixture.field(&PCMonitorApp::stopwatch_active));
    // A stopped recording writes nothing more.
    QTest::qWait(2500);
    QCOMPARE(rows_of(path).size(), rows.size());
}

void RecordingTest::rows_never_mix_two_readings() {
    ConnectedApp fixture;
    PCMonitorApp& app = *fixture.app;
    // A link thread replaces the reading as a whole, over and over, while rows are written.
    std::atomic<bool> replacing{true};
    std::thread link([&app, &replacing] {
        for (int i = 0; replacing; ++i) {
            const QString value = QString::number(i % 2 ? 111 : 222);
            {
                std::lock_guard guard(app.app_lock);
                app.latest_data = {value, value, value, value, value, value};
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    const QString path = fixture.desktop_file(START);
    app.btn_record->click();
    QTRY_VERIFY_WITH_TIMEOUT(rows_of(path).size() >= 3, 15000);
    replacing = false;
    link.join();
    app.btn_record->click();

    for (const QStringList& row : rows_of(path)) {
        const QStringList values = row.mid(3);
        QCOMPARE(values.size(), 6);
        QCOMPARE(values.count(values[0]), 6);
    }
}

void RecordingTest::stop_and_restart_leaves_one_pair_of_workers() {
    ConnectedApp fixture;
    PCMonitorApp& app = *fixture.app;
    const QDateTime restart = START.addSecs(10);
    app.btn_record->click();
    QTRY_COMPARE_WITH_TIMEOUT(app.lbl_stopwatch->text(), QStringLiteral("Elapsed Time: 1s"), 10000);
    // Half-way into the first recording's next sleep, so its workers are asleep at the stop.
    QTest::qWait(400);
    // Quick stops and starts leave workers that have not even begun their first pass when their
    // recording ends; they must end without acting for a later recording.
    for (int i = 0; i < 10; ++i) {
        app.btn_record->click();
        app.btn_record->click();
    }

    fixture.platform.clock->pin(restart);
    QElapsedTimer since_restart;
    since_restart.start();
    app.btn_record->click();
    app.btn_record->click();
    QCOMPARE(app.lbl_stopwatch->text(), QStringLiteral("Elapsed Time: 0s"));
    QVERIFY(!app.lbl_stopwatch->isHidden());
    QCOMPARE(app.btn_record->text(), QStringLiteral("STOP RECORD"));
    QTest::qWait(1000);
    const QList<QStringList> first_rows = rows_of(fixture.desktop_file(START));

    QTRY_VERIFY_WITH_TIMEOUT(fixture.field(&PCMonitorApp::elapsed_seconds) >= 4, 20000);
    const int counted = fixture.field(&PCMonitorApp::elapsed_seconds);
    const QList<QStringList> rows = rows_of(fixture.desktop_file(restart));
    const qint64 seconds = since_restart.elapsed() / 1000;
    // One stopwatch counts one-second sleeps: never more steps than seconds have passed. A
    // worker left over from the first recording would count along and get ahead of the clock.
    QVERIFY2(counted <= seconds,
             qPrintable(QStringLiteral("%1 in %2 s").arg(counted).arg(seconds)));
    QTRY_COMPARE_WITH_TIMEOUT(
        app.lbl_stopwatch->text(),
        QStringLiteral("Elapsed Time: %1s").arg(fixture.field(&PCMonitorApp::elapsed_seconds)),
        5000);
    // Likewise one row per interval, counted from 1, only from the new recording.
    QVERIFY(rows.size() >= 2);
    QVERIFY2(rows.size() <= seconds + 1, qPrintable(QString::number(rows.size())));
    QCOMPARE(indexes(rows), counting_from_one(rows.size()));
    for (const QStringList& row : rows) QCOMPARE(row.value(2), QStringLiteral("14:25:40"));
    // The file of the earlier recordings stopped growing at their stop.
    QVERIFY(!first_rows.isEmpty());
    QCOMPARE(rows_of(fixture.desktop_file(START)), first_rows);
}

void RecordingTest::recordings_in_one_second_share_a_file() {
    ConnectedApp fixture;
    PCMonitorApp& app = *fixture.app;
    const QString path = fixture.desktop_file(START);
    app.btn_record->click();
    QTRY_COMPARE_WITH_TIMEOUT(rows_of(path).size(), 1, 10000);
    app.btn_record->click();
    app.btn_record->click();  // the clock still says the same second
    QTRY_COMPARE_WITH_TIMEOUT(rows_of(path).size(), 2, 10000);
    app.btn_record->click();

    const QList<QStringList> lines = log_lines(path);
    QCOMPARE(lines.value(0), HEADER);
    QCOMPARE(indexes(lines.mid(1)), (QStringList{"1", "1"}));
    QCOMPARE(
        QDir(fixture.platform.home_dir.filePath(QStringLiteral("Desktop"))).entryList(QDir::Files),
        QStringList{log_file_name(START)});
}

void RecordingTest::missing_desktop_costs_a_row_per_pass_not_the_recording() {
    ConnectedApp fixture;
    PCMonitorApp& app = *fixture.app;
    const QDir home(fixture.platform.home_dir.path());
    QVERIFY(home.rmdir(QStringLiteral("Desktop")));
    QElapsedTimer since_start;
    since_start.start();
    app.btn_record->click();

    QTRY_VERIFY_WITH_TIMEOUT(fixture.platform.out->lines().size() >= 2, 15000);
    const QStringList faults = fixture.platform.out->lines();
    QVERIFY(faults.size() <= since_start.elapsed() / 1000 + 1);
    for (const QString& line : faults) {
        QCOMPARE(line, QStringLiteral("Disk Write Fault Error: No such file or directory"));
    }
    QVERIFY(home.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(fixture.field(&PCMonitorApp::is_recording));
    QCOMPARE(app.btn_record->text(), QStringLiteral("STOP RECORD"));

    // Once the folder is there the recording goes on, and the failed rows cost no index.
    QVERIFY(home.mkdir(QStringLiteral("Desktop")));
    const QString path = fixture.desktop_file(START);
    QTRY_COMPARE_WITH_TIMEOUT(rows_of(path).size(), 1, 10000);
    app.btn_record->click();
    QCOMPARE(log_lines(path).value(0), HEADER);
    QCOMPARE(indexes(rows_of(path)), QStringList{"1"});
}

void RecordingTest::stop_from_a_link_thread_is_posted_and_spares_a_newer_recording() {
    ConnectedApp fixture;
    PCMonitorApp& app = *fixture.app;
    app.btn_record->click();

    std::thread([&app] { app._stop_recording_engine(); }).join();
    QVERIFY(!fixture.field(&PCMonitorApp::is_recording));
    QVERIFY(!fixture.field(&PCMonitorApp::stopwatch_active));
    // The widgets change only when the UI thread runs what was posted.
    QCOMPARE(app.btn_record->text(), QStringLiteral("STOP RECORD"));
    drain_posted(app);
    QCOMPARE(app.btn_record->text(), QStringLiteral("RECORD"));
    QCOMPARE(painted_colour(app.btn_record), QStringLiteral("#084110"));
    QVERIFY(app.lbl_stopwatch->isHidden());

    // A stop posted from a link thread lands after the user has already started again: the new
    // recording keeps its look.
    app.btn_record->click();
    std::thread([&app] { app._stop_recording_engine(); }).join();
    app.btn_record->click();
    drain_posted(app);
    QVERIFY(fixture.field(&PCMonitorApp::is_recording));
    QCOMPARE(app.btn_record->text(), QStringLiteral("STOP RECORD"));
    QCOMPARE(painted_colour(app.btn_record), QStringLiteral("#800000"));
    QVERIFY(!app.lbl_stopwatch->isHidden());
}

// The link is lost while a click on the still enabled record button waits in the event queue:
// the click lands before the lost link's look and must start nothing.
void RecordingTest::click_queued_before_a_lost_link_starts_nothing() {
    TestPlatform platform;
    platform.clock->pin(START);
    TestApp test(platform);
    PCMonitorApp& app = *test.app;
    const LinkTicket link = bring_up_link(app);
    app._update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("up"));
    drain_posted(app);
    QVERIFY(app.btn_record->isEnabled());

    QMetaObject::invokeMethod(app.btn_record, &QPushButton::click, Qt::QueuedConnection);
    std::thread([&app, link] { app._handle_disconnection_fault(link); }).join();
    drain_posted(app);

    QCOMPARE(app.lbl_status->text(), QStringLiteral("Device connection lost."));
    QVERIFY(!app.btn_record->isEnabled());
    QCOMPARE(app.btn_record->text(), QStringLiteral("RECORD"));
    QVERIFY(app.lbl_stopwatch->isHidden());
    {
        std::lock_guard guard(app.app_lock);
        QVERIFY(!app.is_recording);
        QVERIFY(!app.stopwatch_active);
    }
    // No worker writes rows of "-" that nothing could stop.
    QTest::qWait(1500);
    QVERIFY(QDir(platform.home_dir.filePath(QStringLiteral("Desktop")))
                .entryList(QDir::Files)
                .isEmpty());
}

QTEST_MAIN(RecordingTest)
#include "recording_test.moc"
