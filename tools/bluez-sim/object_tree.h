#pragma once

#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "dbus_types.h"

// The exported objects of the simulated daemon with their interfaces and
// properties. Every change is announced on the bus the way BlueZ announces it:
// InterfacesAdded / InterfacesRemoved from the object manager at "/" and
// PropertiesChanged from the changed object.
class ObjectTree {
public:
    explicit ObjectTree(QDBusConnection bus);

    void add_object(const QString& path, const InterfaceList& interfaces);
    void remove_object(const QString& path);
    // Removes every object whose path lies below `prefix` (not `prefix` itself).
    void remove_children(const QString& prefix);

    bool has_object(const QString& path) const;
    bool has_interface(const QString& path, const QString& interface) const;
    QVariant property(const QString& path, const QString& interface, const QString& name) const;
    QVariantMap properties(const QString& path, const QString& interface) const;
    // Stores the value and emits PropertiesChanged when it differs, or always
    // when `always_announce` is set (a characteristic value that repeats is
    // still a fresh notification).
    void set_property(const QString& path, const QString& interface, const QString& name,
                      const QVariant& value, bool always_announce = false);

    ManagedObjectList managed_objects() const;
    QStringList child_names(const QString& path) const;

private:
    QDBusConnection bus_;
    QMap<QString, InterfaceList> objects_;
};
