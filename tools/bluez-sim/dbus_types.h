#pragma once

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QVariantMap>

// Container types of the org.freedesktop.DBus.ObjectManager interface.
using InterfaceList = QMap<QString, QVariantMap>;                // a{sa{sv}}
using ManagedObjectList = QMap<QDBusObjectPath, InterfaceList>;  // a{oa{sa{sv}}}

Q_DECLARE_METATYPE(InterfaceList)
Q_DECLARE_METATYPE(ManagedObjectList)

inline void register_bluez_dbus_types() {
    qDBusRegisterMetaType<InterfaceList>();
    qDBusRegisterMetaType<ManagedObjectList>();
}
