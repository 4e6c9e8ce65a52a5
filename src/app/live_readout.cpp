#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/pc_monitor_app.h"

void PCMonitorApp::_show_reading(QLabel* cell, const QString& value) {
    cell->setText(value);  // an unchanged text changes nothing
    // The accessible name says which value it is ("PM2.5 ATM"), the description what it reads.
    const QString description = value == QLatin1String("-")
                                    ? QStringLiteral("no reading")
                                    : value + QStringLiteral(" \u03BCg/m\u00B3");
    if (cell->accessibleDescription() != description) cell->setAccessibleDescription(description);
}

void PCMonitorApp::_start_ui_refresh_loop() { _refresh_readout_step(); }

void PCMonitorApp::_refresh_readout_step() {
    if (!root) return;  // the window is gone; nothing is scheduled again

    PMReading reading;
    {
        std::lock_guard guard(app_lock);
        reading = latest_data;
    }
    QLabel* const cells[] = {lbl_std1, lbl_std25, lbl_std10, lbl_atm1, lbl_atm25, lbl_atm10};
    for (size_t i = 0; i < reading.size(); ++i) _show_reading(cells[i], reading[i]);

    // Scheduled after the cells are set, so the period is the interval plus one step. A precise
    // timer: Qt's coarse one may fire up to 5 % early.
    QTimer::singleShot(UI_REFRESH_INTERVAL, Qt::PreciseTimer, root,
                       [this] { _refresh_readout_step(); });
}
