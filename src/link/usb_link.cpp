// The USB serial link: "CONNECT VIA USB", the connector that finds and opens the sensor's port,
// and the reader that feeds its lines to the parser.
//
// One thread per press does it all: it lists the ports, opens the sensor's port and then goes
// on as the link's reader, so the port never changes threads (see SerialLink). Ending a link only
// sets a flag and wakes that thread; it closes the port itself within one 50 ms slice, and the
// next opener of the same device waits for that on its own thread, never on the UI thread.

#include <optional>

#include "app/pc_monitor_app.h"
#include "link/device_line.h"
#include "link/serial_link.h"
#include "link/usb_port_match.h"

namespace {

using namespace std::chrono_literals;

// Pause after every reader pass.
constexpr std::chrono::milliseconds READER_PAUSE = 50ms;
// Longest wait for an earlier link of ours to let go of the device before opening it anyway.
constexpr std::chrono::milliseconds RELEASE_WAIT_LIMIT = 3000ms;

const QString SERIAL = QStringLiteral("SERIAL");

// The helpers below expect app_lock to be held.
bool attempt_is_current(const PCMonitorApp& app, std::uint64_t attempt) {
    return !app.tearing_down && app.link_id == attempt;
}

bool link_is_current(const PCMonitorApp& app, std::uint64_t link, const SerialLink& port) {
    return attempt_is_current(app, link) && app.is_connected && app.connection_type == SERIAL &&
           !port.close_requested();
}

// A superseded attempt reports nothing. The check and the post happen under one lock, so a later
// press cannot slip its "SCANNING" in between and then be covered by this attempt's look.
void report_if_current(PCMonitorApp& app, std::uint64_t attempt, const QString& state,
                       const QString& text) {
    std::lock_guard guard(app.app_lock);
    if (attempt_is_current(app, attempt)) app._update_status_network_bar(state, text);
}

}  // namespace

void PCMonitorApp::_trigger_usb_connection_thread() {
    _disconnect_current_session();
    std::uint64_t attempt = 0;
    {
        std::lock_guard guard(app_lock);
        attempt = link_id;  // taken by the disconnect above; only the UI thread changes it
    }
    _update_status_network_bar(QStringLiteral("SCANNING"),
                               QStringLiteral("Scanning USB Ports for hardware controller..."));
    _start_worker([this, attempt] { _isolated_usb_connector(attempt); });
}

void PCMonitorApp::_isolated_usb_connector(std::uint64_t attempt) {
    std::optional<SerialPortRecord> target;
    try {
        target = find_usb_bridge_port(services.serial_ports->list_ports());
    } catch (...) {
        target.reset();  // a listing that fails finds no controller
    }
    if (!target) {
        report_if_current(*this, attempt, QStringLiteral("FAILED"),
                          QStringLiteral("USB Controller not detected."));
        return;
    }

    auto port =
        std::make_shared<SerialLink>(serial_device_name(*target), serial_open_path(*target));
    const auto still_wanted = [this, attempt] {
        std::lock_guard guard(app_lock);
        return attempt_is_current(*this, attempt);
    };
    if (!port->claim_device(RELEASE_WAIT_LIMIT, still_wanted)) return;

    const QString error = port->open();
    if (!error.isEmpty()) {
        port->close();
        report_if_current(*this, attempt, QStringLiteral("FAILED"),
                          QStringLiteral("USB Port Access Denied: ") + error);
        return;
    }

    std::shared_ptr<SerialLink> left_behind;
    bool current = false;
    {
        std::lock_guard guard(app_lock);
        current = attempt_is_current(*this, attempt);
        if (current) {
            left_behind = std::exchange(serial_obj, port);
            is_connected = true;
            connection_type = SERIAL;
            _update_status_network_bar(
                QStringLiteral("CONNECTED"),
                QStringLiteral("Connected via USB Serial (%1)").arg(port->device_name));
        }
    }
    if (!current) {
        port->close();  // a later press superseded this attempt: its port is not kept
        return;
    }
    if (left_behind) _close_serial_port(left_behind);
    _serial_data_stream_reader(port, attempt);
}

void PCMonitorApp::_serial_data_stream_reader(std::shared_ptr<SerialLink> link,
                                              std::uint64_t link_identity) {
    const auto current_locked = [this, &link, link_identity] {
        return link_is_current(*this, link_identity, *link);
    };
    const auto current = [this, &current_locked] {
        std::lock_guard guard(app_lock);
        return current_locked();
    };

    QByteArray line;
    while (current()) {
        const SerialLink::ReadOutcome outcome = link->read_line(line, current);
        if (outcome == SerialLink::ReadOutcome::Fault) {
            // Ignored inside when this link was ended meanwhile: a port closed by a disconnect
            // is no fault.
            _handle_disconnection_fault(link_identity);
            break;
        }
        if (outcome == SerialLink::ReadOutcome::Ended) break;
        if (outcome == SerialLink::ReadOutcome::Line) {
            const QString text = decode_device_bytes(line);
            if (!text.isEmpty()) _parse_incoming_packet(text, link_identity);
        }
        if (!_pause_worker(READER_PAUSE, current_locked)) break;
    }
    // Also after a fault: the port of a lost link is released at once, so the device can be
    // opened again as soon as it is plugged back in.
    link->close();
}

void PCMonitorApp::_close_serial_port(const std::shared_ptr<SerialLink>& port) {
    // Only the link's own thread touches the port: ask it to close and wake it.
    port->request_close();
    _wake_workers();
}
