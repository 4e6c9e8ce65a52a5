#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "mqtt/broker_address.h"
#include "mqtt/connection_event.h"

struct mosquitto;
struct mosquitto_message;

struct MqttSettings {
    BrokerAddress broker;
    QString ca_file;  // empty: the system's CA store (mqtts only)
    QString user;     // empty: no login
    std::optional<QString> password;
    QString client_id;
    QString will_topic;  // the broker publishes `will_payload` there, retained, if we vanish
    QByteArray will_payload;
};

// One client of one broker, kept connected by a network thread of its own that retries with a
// growing delay. Messages go out with QoS 1. Nothing is kept for a broker that is away: the
// caller publishes only while connected and keeps its own latest value otherwise, because
// libmosquitto would queue every QoS 1 message handed to it while offline.
class MqttConnection {
public:
    // Called on the network thread, once per connection, failed attempt or loss.
    using EventHandler = std::function<void(const ConnectionEvent&)>;

    MqttConnection(MqttSettings settings, EventHandler on_event);
    ~MqttConnection();
    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // Sets the client up and starts the network thread; the error text if it cannot be set up.
    std::optional<QString> start();

    // Hands one message to the broker; false while there is no connection, so nothing piles up
    // for a broker that is away. Callable from any thread.
    bool publish(const QString& topic, const QByteArray& payload, bool retain);

    // A clean end: if connected, publishes `payload` on `topic` (retained) and waits a few
    // seconds at most for the broker to take it, then disconnects and ends the network thread.
    void stop(const QString& topic, const QByteArray& payload);

private:
    void run();
    std::optional<std::chrono::steady_clock::duration> run_session(bool first_attempt);
    bool stop_requested();
    void report_end_of_session(int result, int saved_errno);

    static void on_connect(mosquitto* client, void* self, int result);
    static void on_disconnect(mosquitto* client, void* self, int result);
    static void on_publish(mosquitto* client, void* self, int message_id);
    static void on_log(mosquitto* client, void* self, int level, const char* text);

    MqttSettings settings_;
    EventHandler on_event_;
    mosquitto* client_ = nullptr;
    std::thread network_thread_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_requested_ = false;                              // guarded by mutex_
    bool connected_ = false;                                   // guarded by mutex_
    std::chrono::steady_clock::time_point stop_requested_at_;  // guarded by mutex_
    std::vector<int> acknowledged_after_stop_;                 // guarded by mutex_

    // Network thread only.
    int refusal_code_ = 0;
    QString last_error_text_;
};
