#include "app/monitor_window.h"

#include "app/main_window.h"
#include "app/pc_monitor_app.h"

PCMonitorApp* open_monitor_window(PlatformServices services) {
    auto* window = new MainWindow;
    auto* monitor = new PCMonitorApp(window, std::move(services));
    window->set_close_handler([monitor] { monitor->on_close_event(); });
    window->show();
    return monitor;
}
