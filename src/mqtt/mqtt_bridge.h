#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "common/closure_queue.h"
#include "logfile/log_rollups.h"
#include "live_recording/air_quality_tracker.h"
#include "mqtt/bridge_options.h"
#include "mqtt/connection_event.h"
#include "mqtt/mqtt_connection.h"
#include "live_recording/recording_watcher.h"

// Publishes what a recording holds: each new row as the retained state, the sensor's
// availability, and Home Assistant's discovery configs on every connect. Lives on one Qt thread;
// the connection reports from its network thread through queued calls.
class MqttBridge : public QObject {
    Q_OBJECT
public:
    using LinePrinter = std::function<void(const QString&)>;

    MqttBridge(const BridgeOptions& options, LinePrinter print_line, QObject* parent = nullptr);
    ~MqttBridge() override;

    // The error text if the MQTT client cannot be set up.
    std::optional<QString> start();

    // Says "offline" and disconnects.
    void stop();

private:
    void on_connection_event(const ConnectionEvent& event);
    void on_history_rows(const QList<LogRecord>& rows, const QList<qint64>& intervals);
    void on_current_row(const LogRecord& row);
    void on_new_rows(const QList<LogRecord>& rows, bool caught_up);
    void note_row_time(qint64 msecs);
    // The interval the followed recording's rows show, in ms; 0 until two rows tell.
    qint64 interval_msecs() const { return spacing_.interval_msecs(); }
    // The interval Home Assistant's expiry is made for, in whole seconds.
    int discovery_interval_secs() const;
    void publish_state(const LogRecord& row);
    void publish_discovery();
    void publish_air_quality();
    void publish_retained(const QString& topic, const QByteArray& payload,
                          std::optional<QByteArray>& waiting);

    QString id_;
    LinePrinter print_line_;
    ConnectionReport report_;
    // Reports of the network thread come to this object's thread through this queue.
    ClosureQueue from_network_;
    std::unique_ptr<MqttConnection> connection_;
    RecordingWatcher watcher_;

    bool connected_ = false;
    // While the broker is away only the newest state waits: latest wins.
    std::optional<QByteArray> waiting_state_;
    std::optional<QByteArray> waiting_air_quality_;
    AirQualityTracker air_quality_;
    bool history_read_ = false;
    // The followed recording's own interval: started afresh with each file, or a file read anew.
    SpacingEstimate spacing_;
    std::optional<qint64> last_row_msecs_;  // of the followed file
    int discovered_interval_secs_ = 0;      // what the last discovery configs were made for
};
