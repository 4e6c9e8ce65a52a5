#include <QApplication>

#include "app/main_window.h"
#include "app/pc_monitor_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    auto* window = new MainWindow;
    auto* monitor = new PCMonitorApp(window);
    window->set_close_handler([monitor] { monitor->on_close_event(); });
    window->show();
    return application.exec();
}
