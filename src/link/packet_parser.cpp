#include "app/pc_monitor_app.h"
#include "link/device_line.h"

void PCMonitorApp::_parse_incoming_packet(const QString& raw_line,
                                          std::optional<std::uint64_t> from_link) {
    std::optional<PMReading> reading = parse_device_line(raw_line);
    if (!reading) return;
    std::lock_guard guard(app_lock);
    // A line that arrives after its link was ended or replaced must not touch the reading.
    if (from_link && (!is_connected || link_id != *from_link)) return;
    latest_data = std::move(*reading);
}
