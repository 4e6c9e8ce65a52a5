#include "object_tree.h"

#include <QDBusMessage>

namespace {
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

ObjectTree::ObjectTree(QDBusConnection bus) : bus_(std::move(bus)) {}

void ObjectTree::add_object(const QString& path, const InterfaceList& interfaces) {
    objects_.insert(path, interfaces);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), kObjectManager,
                                                     QStringLiteral("InterfacesAdded"));
    signal << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(interfaces);
    bus_.send(signal);
}

void ObjectTree::remove_object(const QString& path) {
    const auto it = objects_.find(path);
    if (it == objects_.end()) return;
    const QStringList interfaces = it->keys();
    objects_.erase(it);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), kObjectManager,
                                                     QStringLiteral("InterfacesRemoved"));
    signal << QVariant::fromValue(QDBusObjectPath(path)) << interfaces;
    bus_.send(signal);
}

void ObjectTree::remove_children(const QString& prefix) {
    // Deepest first, as BlueZ drops descriptors before characteristics before services.
    QStringList doomed;
    for (auto it = objects_.cbegin(); it != objects_.cend(); ++it) {
        if (it.key().startsWith(prefix + QLatin1Char('/'))) doomed.append(it.key());
    }
    std::sort(doomed.begin(), doomed.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& path : doomed) remove_object(path);
}

bool ObjectTree::has_object(const QString& path) const { return objects_.contains(path); }

bool ObjectTree::has_interface(const QString& path, const QString& interface) const {
    const auto it = objects_.find(path);
    return it != objects_.end() && it->contains(interface);
}

QVariant ObjectTree::property(const QString& path, const QString& interface,
                              const QString& name) const {
    return objects_.value(path).value(interface).value(name);
}

QVariantMap ObjectTree::properties(const QString& path, const QString& interface) const {
    return objects_.value(path).value(interface);
}

void ObjectTree::set_property(const QString& path, const QString& interface, const QString& name,
                              const QVariant& value, bool always_announce) {
    const auto it = objects_.find(path);
    if (it == objects_.end() || !it->contains(interface)) return;
    QVariantMap& props = (*it)[interface];
    if (!always_announce && props.value(name) == value) return;
    props.insert(name, value);
    QDBusMessage signal =
        QDBusMessage::createSignal(path, kProperties, QStringLiteral("PropertiesChanged"));
    signal << interface << QVariantMap{{name, value}} << QStringList{};
    bus_.send(signal);
}

ManagedObjectList ObjectTree::managed_objects() const {
    ManagedObjectList result;
    for (auto it = objects_.cbegin(); it != objects_.cend(); ++it) {
        result.insert(QDBusObjectPath(it.key()), it.value());
    }
    return result;
}

QStringList ObjectTree::child_names(const QString& path) const {
    const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    QStringList names;
    for (auto it = objects_.cbegin(); it != objects_.cend(); ++it) {
        if (!it.key().startsWith(prefix)) continue;
        const QString child = it.key().mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        if (!child.isEmpty() && !names.contains(child)) names.append(child);
    }
    return names;
}
