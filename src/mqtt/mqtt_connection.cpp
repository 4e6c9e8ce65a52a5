#include "mqtt/mqtt_connection.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

constexpr int KEEPALIVE_SECONDS = 30;
constexpr int QOS = 1;
// libmosquitto wakes its loop itself for outgoing messages; this only bounds how long a stop
// during a connection attempt waits.
constexpr int LOOP_WAIT_MS = 1000;
constexpr auto FINAL_MESSAGE_WAIT = std::chrono::seconds(5);
// CONNACK codes of MQTT 3.1.1 that mean the login itself was refused.
constexpr int REFUSED_BAD_LOGIN = 4;
constexpr int REFUSED_NOT_AUTHORISED = 5;

void initialise_library_once() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QByteArray utf8(const QString& text) { return text.toUtf8(); }

}  // namespace

MqttConnection::MqttConnection(MqttSettings settings, EventHandler on_event)
    : settings_(std::move(settings)), on_event_(std::move(on_event)) {}

MqttConnection::~MqttConnection() {
    if (network_thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_requested_ = true;
            stop_requested_at_ = std::chrono::steady_clock::now();
        }
        changed_.notify_all();
        mosquitto_disconnect(client_);
        network_thread_.join();
    }
    if (client_) mosquitto_destroy(client_);
}

std::optional<QString> MqttConnection::start() {
    initialise_library_once();
    client_ = mosquitto_new(utf8(settings_.client_id).constData(), true, this);
    if (!client_) return QStringLiteral("cannot create an MQTT client: %1").arg(strerror(errno));
    mosquitto_threaded_set(client_, true);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(client_, &MqttConnection::on_connect);
    mosquitto_disconnect_callback_set(client_, &MqttConnection::on_disconnect);
    mosquitto_publish_callback_set(client_, &MqttConnection::on_publish);
    mosquitto_log_callback_set(client_, &MqttConnection::on_log);

    const QByteArray will_topic = utf8(settings_.will_topic);
    int result = mosquitto_will_set(client_, will_topic.constData(),
                                    static_cast<int>(settings_.will_payload.size()),
                                    settings_.will_payload.constData(), QOS, true);
    if (result != MOSQ_ERR_SUCCESS) {
        return QStringLiteral("cannot set the last will: %1").arg(mosquitto_strerror(result));
    }

    if (!settings_.user.isEmpty()) {
        const QByteArray user = utf8(settings_.user);
        const QByteArray password = settings_.password ? utf8(*settings_.password) : QByteArray();
        result = mosquitto_username_pw_set(client_, user.constData(),
                                           settings_.password ? password.constData() : nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            return QStringLiteral("cannot set the login: %1").arg(mosquitto_strerror(result));
        }
    }

    if (settings_.broker.tls) {
        if (settings_.ca_file.isEmpty()) {
            // The system's CA store; libmosquitto's TLS set-up then needs no file.
            result = mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            if (result != MOSQ_ERR_SUCCESS) {
                return QStringLiteral("cannot use the system's CA store: %1")
                    .arg(QString::fromUtf8(mosquitto_strerror(result)));
            }
        } else {
            const QByteArray ca_file = utf8(settings_.ca_file);
            result =
                mosquitto_tls_set(client_, ca_file.constData(), nullptr, nullptr, nullptr, nullptr);
            if (result != MOSQ_ERR_SUCCESS) {
                return QStringLiteral("cannot use CA file %1: %2")
                    .arg(settings_.ca_file, QString::fromUtf8(mosquitto_strerror(result)));
            }
        }
        // The server's certificate and its host name are always checked.
        constexpr int VERIFY_PEER = 1;  // OpenSSL's SSL_VERIFY_PEER
        result = mosquitto_tls_opts_set(client_, VERIFY_PEER, nullptr, nullptr);
        if (result == MOSQ_ERR_SUCCESS) result = mosquitto_tls_insecure_set(client_, false);
        if (result != MOSQ_ERR_SUCCESS) {
            return QStringLiteral("cannot set up TLS: %1")
                .arg(QString::fromUtf8(mosquitto_strerror(result)));
        }
    }

    network_thread_ = std::thread([this] { run(); });
    return std::nullopt;
}

bool MqttConnection::publish(const QString& topic, const QByteArray& payload, bool retain) {
    {
        // libmosquitto would keep a QoS 1 message for a later connection: nothing is handed
        // over while there is none.
        std::lock_guard lock(mutex_);
        if (!connected_ || stop_requested_) return false;
    }
    const QByteArray topic_bytes = utf8(topic);
    return mosquitto_publish(client_, nullptr, topic_bytes.constData(),
                             static_cast<int>(payload.size()), payload.constData(), QOS,
                             retain) == MOSQ_ERR_SUCCESS;
}

void MqttConnection::stop(const QString& topic, const QByteArray& payload) {
    if (!network_thread_.joinable()) return;
    bool connected = false;
    {
        std::lock_guard lock(mutex_);
        stop_requested_ = true;
        stop_requested_at_ = std::chrono::steady_clock::now();
        connected = connected_;
    }
    changed_.notify_all();

    if (connected) {
        const QByteArray topic_bytes = utf8(topic);
        int message_id = 0;
        const int result =
            mosquitto_publish(client_, &message_id, topic_bytes.constData(),
                              static_cast<int>(payload.size()), payload.constData(), QOS, true);
        if (result == MOSQ_ERR_SUCCESS) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, FINAL_MESSAGE_WAIT, [this, message_id] {
                return !connected_ ||
                       std::find(acknowledged_after_stop_.begin(), acknowledged_after_stop_.end(),
                                 message_id) != acknowledged_after_stop_.end();
            });
        }
    }
    mosquitto_disconnect(client_);
    network_thread_.join();
}

bool MqttConnection::stop_requested() {
    std::lock_guard lock(mutex_);
    return stop_requested_;
}

void MqttConnection::run() {
    int retry_delay = 1;
    bool first_attempt = true;
    while (!stop_requested()) {
        const std::optional<std::chrono::steady_clock::duration> connected_for =
            run_session(first_attempt);
        first_attempt = false;
        if (connected_for && resets_back_off(*connected_for)) retry_delay = 1;
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(retry_delay),
                          [this] { return stop_requested_; });
        retry_delay = next_retry_delay_seconds(retry_delay);
    }
}

// One connection from the attempt to its end; how long it was up, if it was.
std::optional<std::chrono::steady_clock::duration> MqttConnection::run_session(bool first_attempt) {
    refusal_code_ = 0;
    last_error_text_.clear();
    std::optional<std::chrono::steady_clock::time_point> connected_at;

    const QByteArray host = utf8(settings_.broker.host);
    int result = first_attempt ? mosquitto_connect_async(client_, host.constData(),
                                                         settings_.broker.port, KEEPALIVE_SECONDS)
                               : mosquitto_reconnect_async(client_);
    int saved_errno = errno;
    while (result == MOSQ_ERR_SUCCESS) {
        result = mosquitto_loop(client_, LOOP_WAIT_MS, 1);
        saved_errno = errno;
        std::lock_guard lock(mutex_);
        if (connected_ && !connected_at) connected_at = std::chrono::steady_clock::now();
        // A stop during an attempt does not wait for the attempt to finish, nor for long for a
        // broker that does not answer the goodbye.
        if (stop_requested_ &&
            (!connected_ ||
             std::chrono::steady_clock::now() - stop_requested_at_ > FINAL_MESSAGE_WAIT)) {
            break;
        }
    }
    {
        std::lock_guard lock(mutex_);
        connected_ = false;
    }
    changed_.notify_all();
    if (!stop_requested()) report_end_of_session(result, saved_errno);
    if (!connected_at) return std::nullopt;
    return std::chrono::steady_clock::now() - *connected_at;
}

void MqttConnection::report_end_of_session(int result, int saved_errno) {
    if (refusal_code_ == REFUSED_BAD_LOGIN || refusal_code_ == REFUSED_NOT_AUTHORISED) {
        on_event_({ConnectionChange::LoginRefused, {}});
        return;
    }
    QString reason;
    if (refusal_code_ != 0) {
        reason = QString::fromUtf8(mosquitto_connack_string(refusal_code_));
    } else if (!last_error_text_.isEmpty()) {
        reason = last_error_text_;
    } else if (result == MOSQ_ERR_ERRNO) {
        reason = QString::fromLocal8Bit(strerror(saved_errno));
    } else {
        reason = QString::fromUtf8(mosquitto_strerror(result));
    }
    on_event_({ConnectionChange::Lost, reason});
}

void MqttConnection::on_connect(mosquitto*, void* self, int result) {
    auto* connection = static_cast<MqttConnection*>(self);
    if (result != 0) {
        connection->refusal_code_ = result;
        return;
    }
    {
        std::lock_guard lock(connection->mutex_);
        connection->connected_ = true;
    }
    connection->on_event_({ConnectionChange::Connected, {}});
}

void MqttConnection::on_disconnect(mosquitto*, void* self, int) {
    auto* connection = static_cast<MqttConnection*>(self);
    {
        std::lock_guard lock(connection->mutex_);
        connection->connected_ = false;
    }
    connection->changed_.notify_all();
}

void MqttConnection::on_publish(mosquitto*, void* self, int message_id) {
    auto* connection = static_cast<MqttConnection*>(self);
    {
        std::lock_guard lock(connection->mutex_);
        // Only acknowledgements after a stop are kept, so the list stays a few entries long.
        if (connection->stop_requested_) connection->acknowledged_after_stop_.push_back(message_id);
    }
    connection->changed_.notify_all();
}

void MqttConnection::on_log(mosquitto*, void* self, int level, const char* text) {
    // libmosquitto says here what failed in detail (TLS errors in particular); the last error of
    // an attempt becomes the reason that is printed.
    if (level == MOSQ_LOG_ERR)
        static_cast<MqttConnection*>(self)->last_error_text_ = QString::fromUtf8(text);
}
