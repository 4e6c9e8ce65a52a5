#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "app/platform_services.h"
#include "link/link_ticket.h"
#include "logfile/pm_reading.h"

// The path of one reading:
//   USB: serial reader thread reads a line from the port (link/usb_link.cpp)
//   BLE: BLE thread receives a notification (link/ble_link.cpp)
//     -> decode_device_bytes: the line as text (link/device_line.cpp)
//     -> _parse_incoming_packet: parse_device_line, then latest_data under app_lock while the
//        link's ticket is live (link/latest_reading_from_line.cpp)
//     -> the readout step copies latest_data into the six cells on the UI thread
//        (app/live_readout.cpp), and while recording the logging worker appends it as a log row
//        on its own clock (recording/logging_worker.cpp)

class QFrame;
class QLabel;
class QPushButton;
class QThread;
class QWidget;
class BleLoop;
class ClosureQueue;
class SerialPort;
class BleClient;
class QLowEnergyCharacteristic;
struct BleScanResult;

// The whole program: every piece of state, every widget and every worker thread. Each concern
// defines its member functions in its own source file; fields are public so tests can read them.
class PCMonitorApp : public QObject {
    Q_OBJECT
public:
    static constexpr int UI_REFRESH_INTERVAL = 2000;  // ms between two readout steps

    explicit PCMonitorApp(QWidget* root, PlatformServices services = PlatformServices::real());
    ~PCMonitorApp() override;
    PCMonitorApp(const PCMonitorApp&) = delete;
    PCMonitorApp& operator=(const PCMonitorApp&) = delete;

    // --- application core (app/app_core.cpp, app/app_icon.cpp) ---
    void post_to_ui(std::function<void()> closure);
    void on_close_event();
    void _setup_application_icon();
    void _run_async_loop();

    // --- window (app/window_layout.cpp), status bar and readout (app/status_bar.cpp,
    // app/live_readout.cpp) ---
    void _init_ui_layout();
    void _update_status_network_bar(const QString& state, const QString& text);
    void _start_ui_refresh_loop();
    void _refresh_readout_step();
    // Shows a value in a readout cell, and tells screen readers the value with its unit.
    static void _show_reading(QLabel* cell, const QString& value);

    // --- device link (link/) ---
    // Every press of a connect button takes a LinkTicket; whatever its attempt or link does later
    // goes through it (see link/link_ticket.h).
    // A device line becomes latest_data while `ticket`'s link is live. It takes the ticket
    // beside the line because every caller is a link, and a replaced link's lines must not count.
    void _parse_incoming_packet(const QString& raw_line, const LinkTicket& ticket);
    // Returns the ticket of the press that called it.
    LinkTicket _disconnect_current_session();
    void _handle_disconnection_fault(LinkTicket ticket);
    // Closes the port of a USB link (used by the disconnect and by the shutdown).
    void _close_serial_port(const std::shared_ptr<SerialPort>& port);
    void _trigger_usb_connection_thread();
    void _isolated_usb_connector(LinkTicket ticket);
    void _serial_data_stream_reader(std::shared_ptr<SerialPort> port, LinkTicket ticket);
    void _trigger_ble_connection_thread();
    // Hands a client's disconnect to the BLE thread without waiting for it.
    void _submit_ble_disconnect(std::shared_ptr<BleClient> client);
    // BLE thread, one step after the other: earlier clients let go of the device, the scan, the
    // connect, the subscription.
    void _connect_ble_async(LinkTicket ticket);
    void _on_ble_clients_released(LinkTicket ticket);
    void _on_ble_scan_finished(LinkTicket ticket, const BleScanResult& found);
    void _on_ble_connected(LinkTicket ticket, const std::shared_ptr<BleClient>& client,
                           const std::optional<QString>& error);
    void _on_ble_subscribed(LinkTicket ticket, const std::optional<QString>& error);
    // BLE thread: a client whose attempt has ended lets go of the device.
    void _let_go_of_ble_client(BleClient* client);
    // BLE thread: one notification payload of the ticket's link, handled as one line.
    void _on_ble_notification_received(const QLowEnergyCharacteristic& characteristic,
                                       const QByteArray& data, LinkTicket ticket);
    // BLE thread: `client` lost its connection; only the current link's client counts.
    void _on_ble_disconnected(BleClient* client);
    // BLE thread: deletes every BLE object there, where Qt Bluetooth needs it; for the
    // destructor (tests build many applications in one process).
    void _release_ble_objects();

    // --- recording (recording/) ---
    void _decrement_interval();
    void _increment_interval();
    void _update_interval_display();
    void _toggle_recording_state();
    void _start_recording_engine();
    void _stop_recording_engine();
    void _stopwatch_counter_worker(std::uint64_t recording);
    void _logging_scheduler_worker(std::uint64_t recording);

    // --- worker threads (app/worker_threads.cpp) ---
    // Starts a background thread (no event loop) that the application joins only when it is
    // destroyed; the program itself ends without joining.
    void _start_worker(std::function<void()> body);
    // Sleeps up to `duration`; wakes early when `still_wanted` (checked under app_lock) stops
    // holding or the application is torn down. True when the whole time passed still wanted.
    bool _pause_worker(std::chrono::milliseconds duration,
                       const std::function<bool()>& still_wanted);
    // Wakes every pausing worker so it checks its condition again.
    void _wake_workers();

    // --- fields, in start-up order ---
    QPointer<QWidget> root;  // null once the window is destroyed
    PlatformServices services;

    // Shared between threads: read and written under app_lock only.
    std::mutex app_lock;
    std::shared_ptr<SerialPort> serial_obj;
    std::shared_ptr<BleClient> ble_client;
    bool is_connected = false;
    QString connection_type;  // "", "SERIAL" or "BLE"
    PMReading latest_data = placeholder_reading();
    bool is_recording = false;
    int record_interval = 1;
    int log_line_counter = 1;
    QString current_log_filename;
    int elapsed_seconds = 0;
    bool stopwatch_active = false;
    // Number of the current LinkTicket: every press of a connect button takes the next one.
    std::uint64_t link_id = 0;
    // Identity of the current recording, so workers of a stopped recording stay silent.
    std::uint64_t recording_id = 0;
    bool tearing_down = false;

    BleLoop* async_loop = nullptr;
    QThread* ble_thread = nullptr;

    // Widgets, created by _init_ui_layout.
    QLabel* lbl_std1 = nullptr;
    QLabel* lbl_std25 = nullptr;
    QLabel* lbl_std10 = nullptr;
    QLabel* lbl_atm1 = nullptr;
    QLabel* lbl_atm25 = nullptr;
    QLabel* lbl_atm10 = nullptr;
    QLabel* lbl_config_title = nullptr;
    QLabel* lbl_interval_box = nullptr;
    QPushButton* btn_usb_connect = nullptr;
    QPushButton* btn_ble_connect = nullptr;
    QPushButton* btn_record = nullptr;
    QLabel* lbl_stopwatch = nullptr;
    QFrame* status_bar = nullptr;
    QLabel* lbl_status = nullptr;

    // The record button's look is set by two owners (status looks and recording looks); both
    // go through _apply_record_button_look so neither overwrites the other's part. UI thread only.
    QString record_button_background = QStringLiteral("#333333");
    QString record_button_active_background = QStringLiteral("#152819");
    void _apply_record_button_look();

private:
    ClosureQueue* ui_closures_ = nullptr;  // what post_to_ui hands to the UI thread
    std::condition_variable worker_wake_;  // waited on with app_lock
    std::mutex workers_mutex_;
    std::list<QThread*> workers_;
};
