#include "mqtt/connection_event.h"

#include <algorithm>

namespace {

constexpr int LONGEST_RETRY_DELAY_SECONDS = 60;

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

int next_retry_delay_seconds(int seconds) {
    return std::clamp(seconds * 2, 1, LONGEST_RETRY_DELAY_SECONDS);
}
