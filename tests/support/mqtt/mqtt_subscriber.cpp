#include "mqtt/mqtt_subscriber.h"

#include <mosquitto.h>

#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr int SUBSCRIBE_TIMEOUT_MS = 30000;

}  // namespace

MqttSubscriber::MqttSubscriber() {
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(client_, &MqttSubscriber::on_message);
    mosquitto_subscribe_callback_set(client_, &MqttSubscriber::on_subscribe);
    mosquitto_connect_callback_set(client_, &MqttSubscriber::on_connect);
}

MqttSubscriber::~MqttSubscriber() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
}

QString MqttSubscriber::subscribe(quint16 port, const QString& pattern, const QString& user,
                                  const QString& password) {
    {
        std::lock_guard lock(mutex_);
        pattern_ = pattern.toUtf8();
    }
    if (!user.isEmpty()) {
        mosquitto_username_pw_set(client_, user.toUtf8().constData(),
                                  password.toUtf8().constData());
    }
    int result = mosquitto_connect(client_, "127.0.0.1", port, 60);
    if (result != MOSQ_ERR_SUCCESS) return QString::fromUtf8(mosquitto_strerror(result));
    result = mosquitto_loop_start(client_);
    if (result != MOSQ_ERR_SUCCESS) return QString::fromUtf8(mosquitto_strerror(result));
    return wait_for_subscriptions(1, SUBSCRIBE_TIMEOUT_MS) ? QString()
                                                           : QStringLiteral("no SUBACK");
}

// Deep copies: Qt's implicitly shared containers count their users with atomics in Qt Core,
// which ThreadSanitizer does not see, so nothing is shared with the network thread.
QList<ReceivedMessage> MqttSubscriber::messages() const {
    std::lock_guard lock(mutex_);
    QList<ReceivedMessage> copies;
    copies.reserve(messages_.size());
    for (const ReceivedMessage& message : messages_) {
        copies.append({QString(message.topic.constData(), message.topic.size()),
                       QByteArray(message.payload.constData(), message.payload.size()),
                       message.retained, message.arrived});
    }
    return copies;
}

QList<ReceivedMessage> MqttSubscriber::messages_on(const QString& topic) const {
    QList<ReceivedMessage> found;
    for (const ReceivedMessage& message : messages()) {
        if (message.topic == topic) found.append(message);
    }
    return found;
}

std::optional<ReceivedMessage> MqttSubscriber::last_on(const QString& topic) const {
    const QList<ReceivedMessage> found = messages_on(topic);
    if (found.isEmpty()) return std::nullopt;
    return found.last();
}

void MqttSubscriber::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

void MqttSubscriber::on_message(mosquitto*, void* self, const mosquitto_message* message) {
    ReceivedMessage received{
        QString::fromUtf8(message->topic),
        QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
        message->retain, std::chrono::steady_clock::now()};
    auto* subscriber = static_cast<MqttSubscriber*>(self);
    std::lock_guard lock(subscriber->mutex_);
    subscriber->messages_.append(std::move(received));
}

bool MqttSubscriber::wait_for_subscriptions(int count, int timeout_ms) const {
    const QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        {
            std::lock_guard lock(mutex_);
            if (subscriptions_ >= count) return true;
        }
        QThread::msleep(10);
    }
    return false;
}

// Every connection subscribes again: a broker that restarted has forgotten the subscription.
void MqttSubscriber::on_connect(mosquitto* client, void* self, int result) {
    if (result != 0) return;
    auto* subscriber = static_cast<MqttSubscriber*>(self);
    QByteArray pattern;
    {
        std::lock_guard lock(subscriber->mutex_);
        pattern = subscriber->pattern_;
    }
    mosquitto_subscribe(client, nullptr, pattern.constData(), 1);
}

void MqttSubscriber::on_subscribe(mosquitto*, void* self, int, int, const int*) {
    auto* subscriber = static_cast<MqttSubscriber*>(self);
    std::lock_guard lock(subscriber->mutex_);
    ++subscriber->subscriptions_;
}
