#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

// One tray per session: the first start owns org.quellaris.Tray on the session bus; a later one
// asks it to show its status and ends.
inline constexpr char TRAY_BUS_NAME[] = "org.quellaris.Tray";

class TrayBusObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quellaris.Tray")
public:
    explicit TrayBusObject(std::function<void()> show_status, QObject* parent = nullptr)
        : QObject(parent), show_status_(std::move(show_status)) {}

public slots:
    Q_SCRIPTABLE void ShowStatus() { show_status_(); }

private:
    std::function<void()> show_status_;
};

enum class InstanceRole { First, Second, NoBus };

// Takes the name and serves `object`, or, where another start holds the name, asks it to show
// its status.
InstanceRole claim_single_instance(QDBusConnection bus, TrayBusObject* object);
