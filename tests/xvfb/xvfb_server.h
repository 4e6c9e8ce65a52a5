#pragma once

#include <sys/types.h>

#include <QString>
#include <chrono>

// A private Xvfb server for one test program. Xvfb picks a free display number itself, so tests
// running side by side never collide; the server goes away with this object, or with the test
// process if that dies first.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it accepts clients; false with `error` set otherwise.
    bool start(std::chrono::milliseconds timeout, QString* error);
    // ":N", for DISPLAY.
    QString display() const { return display_; }

private:
    void stop();

    pid_t pid_ = -1;
    QString display_;
};
