#include "mqtt/connection_event.h"

#include <algorithm>

namespace {

constexpr int LONGEST_RETRY_DELAY_SECONDS = 60;
constexpr auto STABLE_CONNECTION = std::chrono::seconds(10);

}  // namespace

std::optional<QString> ConnectionReport::line_for(const ConnectionEvent& event) {
    if (last_ == event.change) return std::nullopt;
    last_ = event.change;
    switch (event.change) {
        case ConnectionChange::Connected:
            return QStringLiteral("connected to ") + broker_.display();
        case ConnectionChange::Lost:
            return QStringLiteral("connection lost: ") + event.reason;
        case ConnectionChange::LoginRefused:
            return QStringLiteral("login refused");
    }
    return std::nullopt;
}

bool resets_back_off(std::chrono::steady_clock::duration connected_for) {
    return connected_for >= STABLE_CONNECTION;
}

int next_retry_delay_seconds(int seconds) {
    return std::clamp(seconds * 2, 1, LONGEST_RETRY_DELAY_SECONDS);
}
