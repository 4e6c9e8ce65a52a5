#include "mqtt/mqtt_bridge.h"

#include <QRandomGenerator>
#include <algorithm>

#include "mqtt/discovery_config.h"
#include "mqtt/mqtt_topics.h"
#include "mqtt/sensor_id.h"
#include "mqtt/state_payload.h"

namespace {

// Until two rows show the interval, Home Assistant's expiry assumes a slow recording, so values
// do not flicker to unavailable.
constexpr int ASSUMED_INTERVAL_SECONDS = 60;

MqttSettings settings_for(const BridgeOptions& options) {
    MqttSettings settings;
    settings.broker = options.broker;
    settings.ca_file = options.ca_file;
    settings.user = options.user;
    settings.password = options.password;
    settings.client_id = unique_client_id(options.id, QRandomGenerator::system()->generate());
    settings.will_topic = availability_topic(options.id);
    settings.will_payload = AVAILABILITY_OFFLINE;
    return settings;
}

}  // namespace

MqttBridge::MqttBridge(const BridgeOptions& options, LinePrinter print_line, QObject* parent)
    : QObject(parent),
      id_(options.id),
      print_line_(std::move(print_line)),
      report_(options.broker),
      watcher_(options.watch_folder, options.watch_file),
      air_quality_(options.series) {
    air_quality_.set_correction(options.correction);
    connection_ = std::make_unique<MqttConnection>(
        settings_for(options), [this](const ConnectionEvent& event) {
            // From the network thread; a bridge that is gone by then drops the event.
            from_network_.submit([this, event] { on_connection_event(event); });
        });
    connect(&watcher_, &RecordingWatcher::history_rows, this, &MqttBridge::on_history_rows);
    connect(&watcher_, &RecordingWatcher::current_row, this, &MqttBridge::on_current_row);
    connect(&watcher_, &RecordingWatcher::new_rows, this, &MqttBridge::on_new_rows);
    connect(&watcher_, &RecordingWatcher::file_changed, this, [this] {
        last_row_msecs_.reset();
        spacing_ = SpacingEstimate();
    });
    connect(&watcher_, &RecordingWatcher::notice, this,
            [this](const QString& line) { print_line_(line); });
}

MqttBridge::~MqttBridge() {
    // The network thread ends before anything it could call into goes away.
    connection_.reset();
}

std::optional<QString> MqttBridge::start() {
    if (std::optional<QString> error = connection_->start()) return error;
    watcher_.start();
    return std::nullopt;
}

void MqttBridge::stop() { connection_->stop(availability_topic(id_), AVAILABILITY_OFFLINE); }

void MqttBridge::on_connection_event(const ConnectionEvent& event) {
    if (std::optional<QString> line = report_.line_for(event)) print_line_(*line);
    connected_ = event.change == ConnectionChange::Connected;
    if (!connected_) return;
    connection_->publish(availability_topic(id_), AVAILABILITY_ONLINE, true);
    publish_discovery();
    if (waiting_state_ && connection_->publish(state_topic(id_), *waiting_state_, true)) {
        waiting_state_.reset();
    }
    if (waiting_air_quality_ &&
        connection_->publish(air_quality_topic(id_), *waiting_air_quality_, true)) {
        waiting_air_quality_.reset();
    }
}

void MqttBridge::on_history_rows(const QList<LogRecord>& rows, const QList<qint64>& intervals) {
    air_quality_.add_history(rows, intervals);
    history_read_ = !rows.isEmpty();
}

void MqttBridge::on_current_row(const LogRecord& row) {
    note_row_time(row.msecs_since_epoch);
    publish_state(row);
    // The history holds this row already, unless there was none to read.
    if (!history_read_) air_quality_.add(row, interval_msecs());
    publish_air_quality();
}

void MqttBridge::on_new_rows(const QList<LogRecord>& rows, bool caught_up) {
    for (const LogRecord& row : rows) {
        note_row_time(row.msecs_since_epoch);
        air_quality_.add(row, interval_msecs());
    }
    // Rows that piled up (a file copied in, a recording that appeared with rows in it, a bridge
    // that was held up) are old news: only the newest is the state.
    if (!caught_up || rows.isEmpty()) return;
    publish_state(rows.last());
    if (air_quality_.message_due()) publish_air_quality();
}

void MqttBridge::publish_air_quality() {
    const std::optional<qint64> newest = air_quality_.newest_msecs();
    if (!newest) return;
    publish_retained(air_quality_topic(id_),
                     air_quality_.take_message(local_utc_offset_seconds(*newest)),
                     waiting_air_quality_);
}

void MqttBridge::publish_retained(const QString& topic, const QByteArray& payload,
                                  std::optional<QByteArray>& waiting) {
    if (connected_ && connection_->publish(topic, payload, true)) {
        waiting.reset();
        return;
    }
    waiting = payload;
}

void MqttBridge::note_row_time(qint64 msecs) {
    if (last_row_msecs_) spacing_.add(*last_row_msecs_, msecs);
    last_row_msecs_ = msecs;
    // The median spacing does not follow a row written a second late.
    if (connected_ && discovery_interval_secs() != discovered_interval_secs_) publish_discovery();
}

int MqttBridge::discovery_interval_secs() const {
    const qint64 interval = spacing_.interval_msecs();
    if (interval <= 0) return ASSUMED_INTERVAL_SECONDS;
    return static_cast<int>(std::max<qint64>(1, (interval + 500) / 1000));
}

void MqttBridge::publish_state(const LogRecord& row) {
    publish_retained(state_topic(id_),
                     state_payload(row, local_utc_offset_seconds(row.msecs_since_epoch)),
                     waiting_state_);
}

void MqttBridge::publish_discovery() {
    discovered_interval_secs_ = discovery_interval_secs();
    for (const DiscoveryMessage& message : discovery_messages(id_, discovered_interval_secs_)) {
        connection_->publish(message.topic, message.payload, true);
    }
}
