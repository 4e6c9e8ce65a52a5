#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <array>
#include <functional>
#include <optional>

#include "tray/notifier.h"

// Notifications through org.freedesktop.Notifications on the session bus. Each kind replaces its
// previous notification (replaces_id). Without a server the program keeps running: it says so
// once, and the newest notification of each kind is shown once a server is there again. Calls
// are asynchronous: a slow server never holds up the tray.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    using LinePrinter = std::function<void(const QString&)>;
    DBusNotifier(QDBusConnection bus, QString icon_name, LinePrinter print_line,
                 QObject* parent = nullptr);

    void notify(AlertKind kind, const AlertText& text) override;
    void notify_status(const AlertText& text) override;

private:
    static constexpr int SLOTS = ALERT_KIND_COUNT + 1;  // the kinds and the status
    void send(int slot);
    void on_server_gone();
    void on_server_there();

    QDBusConnection bus_;
    QString icon_name_;
    LinePrinter print_line_;
    QDBusServiceWatcher watcher_;
    std::array<quint32, SLOTS> ids_{};                    // 0: none to replace
    std::array<std::optional<AlertText>, SLOTS> unsent_;  // while no server answers
    bool server_missing_ = false;
};
