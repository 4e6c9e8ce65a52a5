// The program as the entry point builds it, on the bus that the parent test set up. It presses
// "CONNECT VIA BLE" (nothing advertises, so the scan runs its full 8 s), then closes its window
// the way the title-bar button does and must not come back from that.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "app/monitor_window.h"
#include "app/pc_monitor_app.h"
#include "support/close_as_user.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    PCMonitorApp* monitor = open_monitor_window();

    monitor->btn_ble_connect->click();
    QElapsedTimer waited;
    waited.start();
    while (monitor->lbl_status->text() !=
           QLatin1String("Scanning BLE Channels for 'Quellaris'...")) {
        if (waited.elapsed() > 30000) {
            std::fputs("never scanning\n", stderr);
            return 2;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::fputs("scanning\n", stderr);
    std::fflush(stderr);
    // The parent answers once the simulated adapter is discovering.
    char go[16] = {};
    if (!std::fgets(go, sizeof go, stdin)) return 4;

    return close_as_user(*monitor);
}
