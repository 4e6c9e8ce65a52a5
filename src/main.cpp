#include <QApplication>

#include "app/main_window.h"
#include "app/pc_monitor_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Both live until the process ends; the shutdown ends it without running destructors, as
    // background workers may still be using the application.
    auto* window = new MainWindow;
    auto* monitor = new PCMonitorApp(window);
    window->set_close_handler([monitor] { monitor->on_close_event(); });
    window->show();
    application.exec();
    // The loop ends only through the shutdown, or if something else quits it (a session ending):
    // then shut down the same way.
    monitor->on_close_event();
    return 0;
}
