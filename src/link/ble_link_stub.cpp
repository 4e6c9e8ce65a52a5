// Placeholder until the BLE link lands; the BLE engineer replaces this file.
#include "app/pc_monitor_app.h"

void PCMonitorApp::_trigger_ble_connection_thread() {}
void PCMonitorApp::_connect_ble_async(std::uint64_t) {}
void PCMonitorApp::_submit_ble_disconnect(std::shared_ptr<BleClient>) {}
