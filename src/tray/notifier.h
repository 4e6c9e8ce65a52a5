#pragma once

#include "tray/alert_text.h"

// Where notifications go: the desktop's notification server, or a test's double. Each kind has
// one notification at a time; a new one replaces it.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(AlertKind kind, const AlertText& text) = 0;
    // The menu's lines on request of a second start: a kind of its own.
    virtual void notify_status(const AlertText& text) = 0;
};
