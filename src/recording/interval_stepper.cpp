#include <QLabel>

#include "app/pc_monitor_app.h"

// The interval of a running recording cannot change: during a recording both arrows stay
// enabled and look the same, but do nothing.

void PCMonitorApp::_decrement_interval() {
    {
        std::lock_guard guard(app_lock);
        if (is_recording || record_interval <= 1) return;
        --record_interval;
    }
    _update_interval_display();
}

void PCMonitorApp::_increment_interval() {
    {
        std::lock_guard guard(app_lock);
        if (is_recording) return;
        ++record_interval;
    }
    _update_interval_display();
}

void PCMonitorApp::_update_interval_display() {
    int interval = 0;
    {
        std::lock_guard guard(app_lock);
        interval = record_interval;
    }
    lbl_config_title->setText(QStringLiteral("Record data every %1 seconds").arg(interval));
    lbl_interval_box->setText(QStringLiteral("%1 s").arg(interval));
}
