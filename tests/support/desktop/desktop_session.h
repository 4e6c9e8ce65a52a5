#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "support/spawned_process.h"
#include "support/xvfb/xvfb_server.h"

// A desktop session of one test's own: an Xvfb display, a private session bus, and on request
// a notification server (dunst) and a tray (trayer) on them. Everything ends with this object.
class DesktopSession {
public:
    // Xvfb and the bus; an empty text on success, otherwise what went wrong.
    QString start();
    // For programs started in the session: DISPLAY and DBUS_SESSION_BUS_ADDRESS.
    QStringList environment() const;

    // dunst, once it owns org.freedesktop.Notifications.
    QString start_notification_server();
    void stop_notification_server();
    // trayer, once it owns the display's system tray selection.
    QString start_tray();

    // The windows inside trayer's panel, one line each as `xwininfo -tree` describes them:
    // id, name, (instance class), size and place. An embedded icon is among them.
    QStringList tray_windows();

    // How many notifications dunst has on screen.
    int displayed_notifications();
    // What dunst showed: its history once every notification on screen is closed into it,
    // newest first, each as {"summary", "body", "appname", "urgency"} texts.
    QJsonArray shown_notifications();

    // Calls `condition` until it holds or `timeout_ms` passed; the event loop runs meanwhile.
    static bool wait_until(const std::function<bool()>& condition, int timeout_ms);

private:
    // Runs a program in the session to its end and returns its standard output.
    QByteArray run(const QString& program, const QStringList& arguments);
    bool bus_has_owner(const QString& name);

    XvfbServer xvfb_;
    SpawnedProcess bus_;
    SpawnedProcess dunst_;
    SpawnedProcess trayer_;
    QString bus_address_;
};
