// Placeholder until the USB link lands; the USB engineer replaces this file.
#include "app/pc_monitor_app.h"

void PCMonitorApp::_close_serial_port(const std::shared_ptr<SerialLink>&) {}
void PCMonitorApp::_trigger_usb_connection_thread() {}
void PCMonitorApp::_isolated_usb_connector(std::uint64_t) {}
void PCMonitorApp::_serial_data_stream_reader(std::shared_ptr<SerialLink>, std::uint64_t) {}
