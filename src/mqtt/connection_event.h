#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "mqtt/broker_address.h"

enum class ConnectionChange { Connected, Lost, LoginRefused };

struct ConnectionEvent {
    ConnectionChange change = ConnectionChange::Lost;
    QString reason;  // why a connection was lost or could not be made
};

// Turns connection events into the lines on standard output: one per change of state, so a
// broker that stays away for an hour of retries gives one line, not one per attempt.
class ConnectionReport {
public:
    explicit ConnectionReport(BrokerAddress broker) : broker_(std::move(broker)) {}

    // The line to print for `event`, or nothing when the state did not change.
    std::optional<QString> line_for(const ConnectionEvent& event);

private:
    BrokerAddress broker_;
    std::optional<ConnectionChange> last_;
};

// The delay before the next attempt after `seconds`: doubling, at most 60 s.
int next_retry_delay_seconds(int seconds);

// Whether a connection lasted long enough to start the back-off afresh. One that the broker ends
// at once (another client took the ID, a broker that drops every session) keeps backing off.
bool resets_back_off(std::chrono::steady_clock::duration connected_for);
