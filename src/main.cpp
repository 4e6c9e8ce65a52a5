#include <QApplication>

#include "app/monitor_window.h"
#include "app/pc_monitor_app.h"

int main(int argc, char** argv) {
    // Lets the desktop match the window to its menu entry and icon (on Wayland, the app ID).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELLARIS_DESKTOP_ID));
    QApplication application(argc, argv);
    PCMonitorApp* monitor = open_monitor_window();
    application.exec();
    // The loop ends only through the shutdown, or if something else quits it (a session ending):
    // then shut down the same way.
    monitor->on_close_event();
    return 0;
}
