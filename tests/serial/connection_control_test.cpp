#include <QLabel>
#include <QTest>

#include "support/test_platform.h"

namespace {

QStringList as_list(const PMReading& reading) { return {reading.begin(), reading.end()}; }

}  // namespace

class ConnectionControlTest : public QObject {
    Q_OBJECT
private slots:
    void late_events_of_an_ended_link_change_nothing();
};

// A line or a loss that arrives for a link a press has ended touches neither the reading nor the
// fields nor the status; the same events for the current link do.
void ConnectionControlTest::late_events_of_an_ended_link_change_nothing() {
    TestPlatform platform;
    TestApp test(platform);
    PCMonitorApp& app = *test.app;

    const LinkTicket old_link = bring_up_link(app, {"1", "1", "1", "1", "1", "1"});
    app._disconnect_current_session();
    {
        std::lock_guard guard(app.app_lock);
        QVERIFY(!app.is_connected);
        QVERIFY(app.connection_type.isEmpty());
        QCOMPARE(as_list(app.latest_data), as_list(placeholder_reading()));
        QVERIFY(app.link_id != old_link.id());
    }
    app._update_status_network_bar(QStringLiteral("SCANNING"), QStringLiteral("new attempt"));
    const PMReading fresh = {"2", "2", "2", "2", "2", "2"};
    const LinkTicket new_link = bring_up_link(app, fresh);

    app._parse_incoming_packet(QStringLiteral("9,9,9,9,9,9"), old_link);
    app._handle_disconnection_fault(old_link);
    drain_posted(app);
    {
        std::lock_guard guard(app.app_lock);
        QVERIFY(app.is_connected);
        QCOMPARE(app.connection_type, QString("SERIAL"));
        QCOMPARE(as_list(app.latest_data), as_list(fresh));
    }
    QCOMPARE(app.lbl_status->text(), QString("new attempt"));

    app._parse_incoming_packet(QStringLiteral("3,3,3,3,3,3"), new_link);
    {
        std::lock_guard guard(app.app_lock);
        QCOMPARE(as_list(app.latest_data), QStringList({"3", "3", "3", "3", "3", "3"}));
    }
    app._handle_disconnection_fault(new_link);
    drain_posted(app);
    {
        std::lock_guard guard(app.app_lock);
        QVERIFY(!app.is_connected);
        QVERIFY(app.connection_type.isEmpty());
        QCOMPARE(as_list(app.latest_data), as_list(placeholder_reading()));
    }
    QCOMPARE(app.lbl_status->text(), QString("Device connection lost."));
}

QTEST_MAIN(ConnectionControlTest)
#include "connection_control_test.moc"
