// The program as the entry point builds it (real platform services, HOME from the environment),
// put into the connected look and recording every 3600 s. Once the first row is in the file it
// closes its window the way the title-bar button does and must not come back from that.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <cstdio>

#include "app/monitor_window.h"
#include "app/pc_monitor_app.h"
#include "support/close_as_user.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    PCMonitorApp* monitor = open_monitor_window();

    // A link as a successful attempt leaves it, without a device.
    {
        std::lock_guard guard(monitor->app_lock);
        monitor->is_connected = true;
        monitor->connection_type = QStringLiteral("SERIAL");
    }
    monitor->_update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("up"));
    while (!monitor->btn_record->isEnabled()) QApplication::processEvents();
    for (int i = 1; i < 3600; ++i) monitor->_increment_interval();
    monitor->btn_record->click();

    QString path;
    {
        std::lock_guard guard(monitor->app_lock);
        path = monitor->current_log_filename;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= 2) break;
        if (waited.elapsed() > 30000) {
            std::fputs("no first row\n", stderr);
            return 2;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    return close_as_user(*monitor);
}
