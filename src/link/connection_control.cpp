#include "app/pc_monitor_app.h"

void PCMonitorApp::_disconnect_current_session() {
    bool recording = false;
    {
        std::lock_guard guard(app_lock);
        recording = is_recording;
    }
    if (recording) _stop_recording_engine();

    std::shared_ptr<SerialLink> port;
    std::shared_ptr<BleClient> client;
    {
        std::lock_guard guard(app_lock);
        ++link_id;  // from here on, everything of the previous attempt or link is late
        is_connected = false;
        latest_data = placeholder_reading();
        if (connection_type == QLatin1String("SERIAL") && serial_obj) {
            port = std::move(serial_obj);
        } else if (connection_type == QLatin1String("BLE") && ble_client) {
            client = std::move(ble_client);
        }
        connection_type.clear();
    }
    _wake_workers();
    if (port) _close_serial_port(port);
    if (client) _submit_ble_disconnect(std::move(client));
}

void PCMonitorApp::_handle_disconnection_fault(std::uint64_t link) {
    bool recording = false;
    {
        std::lock_guard guard(app_lock);
        // A loss reported for a link that is no longer current changes nothing.
        if (link != link_id || !is_connected) return;
        is_connected = false;
        connection_type.clear();
        latest_data = placeholder_reading();
        recording = is_recording;
    }
    if (recording) _stop_recording_engine();
    // Posted under the lock and only while no press has come since: otherwise the message would
    // land on top of the next attempt's look.
    std::lock_guard guard(app_lock);
    if (link == link_id) {
        _update_status_network_bar(QStringLiteral("FAILED"),
                                   QStringLiteral("Device connection lost."));
    }
}
