// A new status text reaches a screen reader at once, as an alert from the status line. Qt passes
// accessibility events on only while a screen reader's bridge is up, so this test runs its
// window on a desktop with the AT-SPI stack (support/atspi), not offscreen.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cstdio>

#include "support/atspi/accessible_desktop.h"
#include "support/test_platform.h"

namespace {

// The objects the Alert events came from, in order.
QList<QObject*> alerted;
void record_alert(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Alert) alerted.append(event->object());
}

}  // namespace

class MonitorAlertTest : public QObject {
    Q_OBJECT
private slots:
    void changed_status_is_an_alert();
};

// Each new text is announced once; a status set again with the same text is not announced again.
void MonitorAlertTest::changed_status_is_an_alert() {
    TestPlatform platform;
    TestApp test(platform);
    PCMonitorApp& app = *test.app;
    test.window->show();
    // The bridge comes up once it has read from the session bus that accessibility is on.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 60000);
    alerted.clear();
    QAccessible::installUpdateHandler(record_alert);
    app._update_status_network_bar(QStringLiteral("SCANNING"), QStringLiteral("Scanning..."));
    app._update_status_network_bar(QStringLiteral("SCANNING"), QStringLiteral("Scanning..."));
    app._update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("Connected"));
    drain_posted(app);
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(alerted, (QList<QObject*>{app.lbl_status, app.lbl_status}));
}

int main(int argc, char** argv) {
    // The desktop comes first: the application finds its display and bus when it is made.
    QTemporaryDir home;
    AccessibleDesktop desktop;
    const QString error = desktop.start(std::chrono::seconds(90));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "no desktop with AT-SPI: %s\n", qPrintable(error));
        return 1;
    }
    desktop.use_in_this_process(home.path());
    QApplication application(argc, argv);
    MonitorAlertTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "monitor_alert_test.moc"
