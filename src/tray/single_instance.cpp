#include "tray/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const QString PATH = QStringLiteral("/org/quellaris/Tray");
}

InstanceRole claim_single_instance(QDBusConnection bus, TrayBusObject* object) {
    if (!bus.isConnected()) return InstanceRole::NoBus;
    const QString name = QLatin1String(TRAY_BUS_NAME);
    bus.registerObject(PATH, object, QDBusConnection::ExportScriptableSlots);
    if (bus.registerService(name)) return InstanceRole::First;
    bus.unregisterObject(PATH);
    bus.call(QDBusMessage::createMethodCall(name, PATH, name, QStringLiteral("ShowStatus")));
    return InstanceRole::Second;
}
