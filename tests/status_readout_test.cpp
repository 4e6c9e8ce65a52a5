/*
 * Checks what the user sees of the status bar, the record button and the six reading cells once
 * the application has been given a new state or new data. The tests call
 * _update_status_network_bar or fill latest_data, let the event loop run, then compare texts,
 * palette and painted pixels. Status changes are posted to the UI thread, so drain_posted has to
 * come between a call and the checks of its effect. Readings are not drained but picked up by a
 * timer, so their test waits for the next tick.
 */
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "support/test_platform.h"

namespace {

// The colour actually painted at a point of a widget, as a user would see it.
QString painted_colour(QWidget* widget, QPoint at) {
    // grab() renders the widget as it would appear, so the check covers real painting and not just
    // a palette entry. HexRgb leaves out alpha, and the upper case matches the way the expected
    // colours are written.
    return widget->grab().toImage().pixelColor(at).name(QColor::HexRgb).toUpper();
}

QString bar_colour(PCMonitorApp& app) { return painted_colour(app.status_bar, QPoint(1, 1)); }
QString record_colour(PCMonitorApp& app) { return painted_colour(app.btn_record, QPoint(5, 5)); }

}  // namespace

// Qt Test runs the private slots in turn. The slot ending in _data is no test itself: it fills the
// table for the slot it is named after, which then runs once per row.
class StatusReadoutTest : public QObject {
    Q_OBJECT
private slots:
    void each_state_has_its_look_data();
    void each_state_has_its_look();
    void unknown_state_changes_nothing();
    void last_of_quick_calls_wins();
    void calls_from_another_thread_land_in_order();
    void reading_shows_at_next_tick_not_before();
};

void StatusReadoutTest::each_state_has_its_look_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("text_colour");
    QTest::addColumn<bool>("record_enabled");
    QTest::addColumn<QString>("record_background");
    QTest::newRow("connected") << "CONNECTED"
                               << "#042008"
                               << "#97E0A0" << true << "#084110";
    QTest::newRow("scanning") << "SCANNING"
                              << "#1C1A02"
                              << "#F4D03F" << false << "#333333";
    QTest::newRow("failed") << "FAILED"
                            << "#2D0404"
                            << "#FF3B30" << false << "#333333";
}

void StatusReadoutTest::each_state_has_its_look() {
    QFETCH(QString, state);
    QFETCH(QString, bar);
    QFETCH(QString, text_colour);
    QFETCH(bool, record_enabled);
    QFETCH(QString, record_background);

    // Declared before the application, so it is destroyed after it.
    TestPlatform platform;
    TestApp test(platform);
    PCMonitorApp& app = *test.app;
    app._update_status_network_bar(state, QStringLiteral("message for ") + state);
    // Nothing changes until the UI thread's event loop runs the posted changes.
    QCOMPARE(app.lbl_status->text(),
             QStringLiteral("System Idle. Please choose a connection protocol above."));
    drain_posted(app);

    QCOMPARE(app.lbl_status->text(), QStringLiteral("message for ") + state);
    QCOMPARE(bar_colour(app), bar);
    // The second pixel from the label's right edge: for a width of 300 that is x = 298. The
    // label's background has to match the bar there too.
    QCOMPARE(painted_colour(app.lbl_status, QPoint(app.lbl_status->width() - 2, 1)), bar);
    QCOMPARE(app.lbl_status->palette().color(QPalette::WindowText).name().toUpper(), text_colour);
    QCOMPARE(app.btn_record->isEnabled(), record_enabled);
    QCOMPARE(record_colour(app), record_background);
    QCOMPARE(app.btn_record->text(), QStringLiteral("RECORD"));
}

void StatusReadoutTest::unknown_state_changes_nothing() {
    TestPlatform platform;
    TestApp test(platform);
    PCMonitorApp& app = *test.app;
    app._update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("up"));
    // States are matched by exact case, so "connected" is as unknown as "IDLE". The text and look
    // of the first call must survive both.
    app._update_status_network_bar(QStringLiteral("connected"), QStringLiteral("lower case"));
    app._update_status_network_bar(QStringLiteral("IDLE"), QStringLiteral("unknown"));
    drain_posted(app);
    QCOMPARE(app.lbl_status->text(), QStringLiteral("up"));
    QCOMPARE(bar_colour(app), QStringLiteral("#042008"));
    QVERIFY(app.btn_record->isEnabled());
}

void StatusReadoutTest::last_of_quick_calls_wins() {
    TestPlatform platform;
    TestApp test(platform);
    PCMonitorApp& app = *test.app;
    app._update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("first"));
    app._update_status_network_bar(QStringLiteral("FAILED"), QStringLiteral("second"));
    drain_posted(app);
    QCOMPARE(app.lbl_status->text(), QStringLiteral("second"));
    QCOMPARE(bar_colour(app), QStringLiteral("#2D0404"));
    QVERIFY(!app.btn_record->isEnabled());
    QCOMPARE(record_colour(app), QStringLiteral("#333333"));
}

void StatusReadoutTest::calls_from_another_thread_land_in_order() {
    TestPlatform platform;
    TestApp test(platform);
    PCMonitorApp& app = *test.app;

    // The states repeat every three calls. The last call has i = 299, and 299 % 3 = 2 picks
    // FAILED, hence the text "299" and the bar colour expected at the end.
    std::thread worker([&app] {
        const char* states[] = {"SCANNING", "CONNECTED", "FAILED"};
        for (int i = 0; i < 300; ++i) {
            app._update_status_network_bar(QLatin1String(states[i % 3]), QString::number(i));
            app.post_to_ui([&app, i] {
                // Each status change has landed by the time the closure posted after it runs.
                if (app.lbl_status->text() != QString::number(i)) {
                    // A closure cannot end the test function from here, so it only warns;
                    // failOnWarning below turns that warning into a test failure.
                    qWarning("status %d landed out of order", i);
                }
            });
        }
    });
    QStringList order;
    // Joining first puts the five closures below behind everything the worker has posted.
    worker.join();
    for (int i = 0; i < 5; ++i) {
        app.post_to_ui([&order, i] { order.append(QString::number(i)); });
    }
    // Has to be set before the drain, because the closures that may warn run there.
    QTest::failOnWarning(QRegularExpression("out of order"));
    drain_posted(app);
    QCOMPARE(order, (QStringList{"0", "1", "2", "3", "4"}));
    QCOMPARE(app.lbl_status->text(), QStringLiteral("299"));
    QCOMPARE(bar_colour(app), QStringLiteral("#2D0404"));
}

void StatusReadoutTest::reading_shows_at_next_tick_not_before() {
    TestPlatform platform;
    // Started before the constructor runs the first step, which schedules the next one.
    QElapsedTimer since_first_step;
    since_first_step.start();
    TestApp test(platform);
    PCMonitorApp& app = *test.app;
    {
        // The readings are replaced under app_lock, and the block ends before the event loop runs,
        // so the lock is not held while waiting for the tick.
        std::lock_guard guard(app.app_lock);
        app.latest_data = {"1", "2.5", "10", "4", "5", "6"};
    }
    // No events have been processed since the data was set, so the cell must still show its
    // placeholder.
    QCOMPARE(app.lbl_std1->text(), QStringLiteral("-"));
    QTRY_COMPARE_WITH_TIMEOUT(app.lbl_std1->text(), QStringLiteral("1"), 6000);
    // The next step comes a whole interval after the first: a precise timer never fires early.
    QVERIFY2(since_first_step.elapsed() >= PCMonitorApp::UI_REFRESH_INTERVAL,
             qPrintable(QString::number(since_first_step.elapsed())));
    // Same order as latest_data: index 1, "2.5", belongs to lbl_std25 and index 4, "5", to
    // lbl_atm25. The loop does not wait again, so the step that filled the first cell must have
    // filled the others as well.
    const QLabel* cells[] = {app.lbl_std1, app.lbl_std25, app.lbl_std10,
                             app.lbl_atm1, app.lbl_atm25, app.lbl_atm10};
    const QStringList expected{"1", "2.5", "10", "4", "5", "6"};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(cells[i]->text(), expected[i]);
        // What a screen reader reads with the cell's name ("PM1.0 STD").
        QCOMPARE(cells[i]->accessibleDescription(),
                 expected[i] + QStringLiteral(" \u03BCg/m\u00B3"));
    }
    QCOMPARE(app.lbl_std1->accessibleName(), QStringLiteral("PM1.0 STD"));
    QCOMPARE(app.lbl_atm25->accessibleName(), QStringLiteral("PM2.5 ATM"));
}

QTEST_MAIN(StatusReadoutTest)
#include "status_readout_test.moc"
