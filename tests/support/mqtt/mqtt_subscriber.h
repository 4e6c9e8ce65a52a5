#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <mutex>
#include <optional>

struct mosquitto;
struct mosquitto_message;

struct ReceivedMessage {
    QString topic;
    QByteArray payload;
    bool retained = false;
    std::chrono::steady_clock::time_point arrived;
};

// A subscriber for tests and measurements, on libmosquitto's own network thread; what arrives
// is kept in order and read as copies.
class MqttSubscriber {
public:
    MqttSubscriber();
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    // Connects to 127.0.0.1:`port` and subscribes to `pattern`; waits for the subscription.
    // Returns an empty text on success, otherwise what went wrong.
    QString subscribe(quint16 port, const QString& pattern, const QString& user = {},
                      const QString& password = {});

    QList<ReceivedMessage> messages() const;
    QList<ReceivedMessage> messages_on(const QString& topic) const;
    std::optional<ReceivedMessage> last_on(const QString& topic) const;
    void clear();

    // Waits until `count` subscriptions were confirmed (one per connection to the broker).
    bool wait_for_subscriptions(int count, int timeout_ms) const;

private:
    static void on_message(mosquitto*, void* self, const mosquitto_message* message);
    static void on_connect(mosquitto*, void* self, int result);
    static void on_subscribe(mosquitto*, void* self, int, int, const int*);

    mosquitto* client_ = nullptr;
    mutable std::mutex mutex_;
    QList<ReceivedMessage> messages_;  // guarded by mutex_
    QByteArray pattern_;               // guarded by mutex_
    int subscriptions_ = 0;            // guarded by mutex_
};
