#include "tray/dbus_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString APP_NAME = QStringLiteral("Quellaris");
constexpr uchar URGENCY_NORMAL = 1;
constexpr uchar URGENCY_CRITICAL = 2;
constexpr int STATUS_SLOT = ALERT_KIND_COUNT;

}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QString icon_name, LinePrinter print_line,
                           QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      icon_name_(std::move(icon_name)),
      print_line_(std::move(print_line)),
      watcher_(
          SERVICE, bus_,
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            &DBusNotifier::on_server_gone);
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this,
            &DBusNotifier::on_server_there);
}

void DBusNotifier::notify(AlertKind kind, const AlertText& text) {
    const int slot = static_cast<int>(kind);
    unsent_[slot] = text;
    send(slot);
}

void DBusNotifier::notify_status(const AlertText& text) {
    unsent_[STATUS_SLOT] = text;
    send(STATUS_SLOT);
}

void DBusNotifier::send(int slot) {
    const AlertText text = *unsent_[slot];
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(text.critical ? URGENCY_CRITICAL : URGENCY_NORMAL));
    QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, SERVICE, QStringLiteral("Notify"));
    call << APP_NAME << ids_[slot] << icon_name_ << text.summary << text.body << QStringList()
         << hints << qint32(-1);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, slot, text](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<quint32> reply = *finished;
                if (reply.isError()) {
                    if (!server_missing_) {
                        server_missing_ = true;
                        print_line_(tr("No notification server answers (%1): notifications wait "
                                       "until one does.")
                                        .arg(reply.error().message()));
                    }
                    return;
                }
                if (server_missing_) {
                    server_missing_ = false;
                    print_line_(tr("The notification server answers again."));
                }
                ids_[slot] = reply.value();
                // A newer text of the same kind may have been asked for meanwhile.
                if (unsent_[slot] == text) unsent_[slot].reset();
            });
}

void DBusNotifier::on_server_gone() {
    // A new server knows none of the old notifications.
    ids_.fill(0);
}

void DBusNotifier::on_server_there() {
    ids_.fill(0);
    for (int slot = 0; slot < SLOTS; ++slot) {
        if (unsent_[slot]) send(slot);
    }
}
