#include "simulated_bluez.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

namespace {
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kGattService = QStringLiteral("org.bluez.GattService1");
const QString kGattCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");
const QString kGattDescriptor = QStringLiteral("org.bluez.GattDescriptor1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// Delays that make the simulation asynchronous like a radio: an advertisement
// is heard a little after discovery starts, services resolve after connecting.
constexpr int kAdvertisementDelayMs = 150;
constexpr int kServiceResolveDelayMs = 50;

QString describe_argument(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        return value.toByteArray().toHex();
    }
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return describe_argument(value.value<QDBusVariant>().variant());
    }
    if (value.canConvert<QString>()) return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}
}  // namespace

const QString SimulatedBluez::kAdapterPath = QStringLiteral("/org/bluez/hci0");
const QString SimulatedBluez::kServiceUuid = QStringLiteral("4fafc201-1fb5-459e-8fcc-c5c9c331914b");
const QString SimulatedBluez::kCharacteristicUuid =
    QStringLiteral("64348145-71d6-4293-a6f7-5c3d6559c39b");
const QString SimulatedBluez::kClientConfigUuid =
    QStringLiteral("00002902-0000-1000-8000-00805f9b34fb");

SimulatedBluez::SimulatedBluez(QDBusConnection bus, BluezTiming timing, QObject* parent)
    : QDBusVirtualObject(parent), bus_(bus), tree_(bus), start_timing_(timing), timing_(timing) {
    tree_.add_object(kAdapterPath,
                     {{kAdapter,
                       {{QStringLiteral("Address"), QStringLiteral("00:1A:7D:DA:71:13")},
                        {QStringLiteral("AddressType"), QStringLiteral("public")},
                        {QStringLiteral("Name"), QStringLiteral("quellaris-sim")},
                        {QStringLiteral("Alias"), QStringLiteral("quellaris-sim")},
                        {QStringLiteral("Class"), 0u},
                        {QStringLiteral("Powered"), true},
                        {QStringLiteral("Discoverable"), false},
                        {QStringLiteral("Pairable"), true},
                        {QStringLiteral("Discovering"), false},
                        {QStringLiteral("UUIDs"), QStringList{}}}}});
}

QString SimulatedBluez::device_path() const {
    return kAdapterPath + QStringLiteral("/dev_") +
           QString(scenario_.address).replace(QLatin1Char(':'), QLatin1Char('_'));
}
QString SimulatedBluez::service_path() const {
    return device_path() + QStringLiteral("/service000a");
}
QString SimulatedBluez::characteristic_path() const {
    return service_path() + QStringLiteral("/char000b");
}
QString SimulatedBluez::descriptor_path() const {
    return characteristic_path() + QStringLiteral("/desc000d");
}

// ---- control side ---------------------------------------------------------

void SimulatedBluez::advertise(const SensorScenario& scenario) {
    // A new sensor: whatever the bus knew of the previous one goes at once.
    forget_device();
    scenario_ = scenario;
    advertising_ = true;
    if (tree_.property(kAdapterPath, kAdapter, QStringLiteral("Discovering")).toBool()) {
        show_device();
    }
}

void SimulatedBluez::show_device() {
    const quint64 epoch = ++epoch_;
    QTimer::singleShot(kAdvertisementDelayMs, this, [this, epoch] {
        if (epoch != epoch_ || !advertising_ || tree_.has_object(device_path())) return;
        QVariantMap device{
            {QStringLiteral("Address"), scenario_.address},
            {QStringLiteral("AddressType"), QStringLiteral("random")},
            {QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(kAdapterPath))},
            {QStringLiteral("Paired"), false},
            {QStringLiteral("Bonded"), false},
            {QStringLiteral("Trusted"), false},
            {QStringLiteral("Blocked"), false},
            {QStringLiteral("LegacyPairing"), false},
            {QStringLiteral("Connected"), false},
            {QStringLiteral("ServicesResolved"), false},
            {QStringLiteral("RSSI"), QVariant::fromValue<qint16>(-58)},
            {QStringLiteral("UUIDs"), QStringList{kServiceUuid}}};
        // BlueZ fills Alias from the best name it has, else from the address.
        QString alias = QString(scenario_.address).replace(QLatin1Char(':'), QLatin1Char('-'));
        if (!scenario_.local_name.isEmpty()) alias = scenario_.local_name;
        if (!scenario_.name.isEmpty()) {
            device.insert(QStringLiteral("Name"), scenario_.name);
            alias = scenario_.name;
        }
        device.insert(QStringLiteral("Alias"), alias);
        tree_.add_object(device_path(), {{kDevice, device}});
    });
}

bool SimulatedBluez::notify(const QByteArray& payload) {
    if (!tree_.property(characteristic_path(), kGattCharacteristic, QStringLiteral("Notifying"))
             .toBool()) {
        return false;
    }
    tree_.set_property(characteristic_path(), kGattCharacteristic, QStringLiteral("Value"), payload,
                       true);
    return true;
}

void SimulatedBluez::switch_off() {
    ++epoch_;
    advertising_ = false;
    drop_connection();
    schedule_forget();
}

void SimulatedBluez::set_advertising(bool advertising) {
    advertising_ = advertising;
    if (!advertising) {
        schedule_forget();
    } else if (tree_.property(kAdapterPath, kAdapter, QStringLiteral("Discovering")).toBool()) {
        show_device();
    }
}

void SimulatedBluez::schedule_forget() {
    if (!tree_.has_object(device_path()) || advertising_ || link_ != Link::Idle) return;
    const quint64 epoch = ++epoch_;
    const auto forget = [this, epoch] {
        if (epoch != epoch_ || advertising_ || link_ != Link::Idle) return;
        ++epoch_;
        tree_.remove_object(device_path());
    };
    if (timing_.temporary_timeout_ms <= 0) {
        forget();
    } else {
        QTimer::singleShot(timing_.temporary_timeout_ms, this, forget);
    }
}

void SimulatedBluez::forget_device() {
    ++epoch_;
    advertising_ = false;
    drop_connection();
    tree_.remove_object(device_path());
}

void SimulatedBluez::resolve_services() {
    if (link_ == Link::Connected && tree_.has_object(service_path())) {
        tree_.set_property(device_path(), kDevice, QStringLiteral("ServicesResolved"), true);
    }
}

void SimulatedBluez::set_powered(bool powered) {
    tree_.set_property(kAdapterPath, kAdapter, QStringLiteral("Powered"), powered);
    if (!powered) {
        tree_.set_property(kAdapterPath, kAdapter, QStringLiteral("Discovering"), false);
        drop_connection();
    }
}

void SimulatedBluez::reset() {
    forget_device();
    scenario_ = SensorScenario{};
    timing_ = start_timing_;
    set_powered(true);
    tree_.set_property(kAdapterPath, kAdapter, QStringLiteral("Discovering"), false);
    calls_.clear();
}

QVariantMap SimulatedBluez::state() const {
    return {
        {QStringLiteral("advertising"), advertising_},
        {QStringLiteral("present"), tree_.has_object(device_path())},
        {QStringLiteral("connected"),
         tree_.property(device_path(), kDevice, QStringLiteral("Connected")).toBool()},
        {QStringLiteral("disconnecting"), link_ == Link::Disconnecting},
        {QStringLiteral("notifying"),
         tree_.property(characteristic_path(), kGattCharacteristic, QStringLiteral("Notifying"))
             .toBool()},
        {QStringLiteral("discovering"),
         tree_.property(kAdapterPath, kAdapter, QStringLiteral("Discovering")).toBool()},
    };
}

// ---- connection life cycle ------------------------------------------------

void SimulatedBluez::connect_device(const QDBusMessage& message) {
    if (scenario_.refuse_connect) {
        reply_error(message, QStringLiteral("org.bluez.Error.Failed"),
                    QStringLiteral("le-connection-abort-by-local"));
        return;
    }
    switch (link_) {
        case Link::Connected:
            // One record per device for every client: a second client finds it connected.
            reply(message);
            return;
        case Link::Connecting:
            reply_error(message, QStringLiteral("org.bluez.Error.InProgress"),
                        QStringLiteral("In Progress"));
            return;
        case Link::Disconnecting:
            reply_error(message, QStringLiteral("org.bluez.Error.Failed"),
                        QStringLiteral("Disconnect in progress"));
            return;
        case Link::Idle:
            break;
    }
    link_ = Link::Connecting;
    pending_connect_ = message;
    const quint64 epoch = ++link_epoch_;
    if (scenario_.connect_delay_ms <= 0) {
        establish_link();
        return;
    }
    QTimer::singleShot(scenario_.connect_delay_ms, this, [this, epoch] {
        if (epoch == link_epoch_ && link_ == Link::Connecting) establish_link();
    });
}

void SimulatedBluez::establish_link() {
    link_ = Link::Connected;
    reply(std::exchange(pending_connect_, QDBusMessage()));
    tree_.set_property(device_path(), kDevice, QStringLiteral("Connected"), true);
    const quint64 epoch = link_epoch_;
    QTimer::singleShot(kServiceResolveDelayMs, this, [this, epoch] {
        if (epoch != link_epoch_ || link_ != Link::Connected) return;
        const QVariant device = QVariant::fromValue(QDBusObjectPath(device_path()));
        tree_.add_object(
            service_path(),
            {{kGattService,
              {{QStringLiteral("UUID"), kServiceUuid},
               {QStringLiteral("Device"), device},
               {QStringLiteral("Primary"), true},
               {QStringLiteral("Includes"), QVariant::fromValue(QList<QDBusObjectPath>{})}}}});
        if (scenario_.has_characteristic) {
            tree_.add_object(
                characteristic_path(),
                {{kGattCharacteristic,
                  {{QStringLiteral("UUID"), kCharacteristicUuid},
                   {QStringLiteral("Service"),
                    QVariant::fromValue(QDBusObjectPath(service_path()))},
                   {QStringLiteral("Value"), QByteArray()},
                   {QStringLiteral("Notifying"), false},
                   {QStringLiteral("Flags"), QStringList{QStringLiteral("notify")}}}}});
            if (scenario_.has_config_descriptor) {
                tree_.add_object(descriptor_path(),
                                 {{kGattDescriptor,
                                   {{QStringLiteral("UUID"), kClientConfigUuid},
                                    {QStringLiteral("Characteristic"),
                                     QVariant::fromValue(QDBusObjectPath(characteristic_path()))},
                                    {QStringLiteral("Value"), QByteArray()}}}});
            }
        }
        if (scenario_.resolve_services) {
            tree_.set_property(device_path(), kDevice, QStringLiteral("ServicesResolved"), true);
        }
    });
}

void SimulatedBluez::disconnect_device(const QDBusMessage& message) {
    switch (link_) {
        case Link::Idle:
            reply(message);
            return;
        case Link::Connecting:
            // The pending connect is cancelled; there is no link to take down.
            ++link_epoch_;
            link_ = Link::Idle;
            reply_error(std::exchange(pending_connect_, QDBusMessage()),
                        QStringLiteral("org.bluez.Error.Failed"),
                        QStringLiteral("le-connection-abort-by-local"));
            reply(message);
            schedule_forget();
            return;
        case Link::Connected: {
            // The answer comes once the link is down; until then the record still says
            // connected and resolved, for every client.
            link_ = Link::Disconnecting;
            pending_disconnects_.append(message);
            const quint64 epoch = ++link_epoch_;
            if (timing_.disconnect_delay_ms <= 0) {
                finish_disconnect();
                return;
            }
            QTimer::singleShot(timing_.disconnect_delay_ms, this, [this, epoch] {
                if (epoch == link_epoch_ && link_ == Link::Disconnecting) finish_disconnect();
            });
            return;
        }
        case Link::Disconnecting:
            pending_disconnects_.append(message);
            return;
    }
}

void SimulatedBluez::finish_disconnect() {
    drop_connection();
    schedule_forget();
}

void SimulatedBluez::drop_connection() {
    ++link_epoch_;
    const Link was = std::exchange(link_, Link::Idle);
    if (was == Link::Connecting) {
        reply_error(std::exchange(pending_connect_, QDBusMessage()),
                    QStringLiteral("org.bluez.Error.Failed"),
                    QStringLiteral("le-connection-abort-by-remote"));
    }
    const QList<QDBusMessage> disconnects = std::exchange(pending_disconnects_, {});
    if (tree_.has_object(device_path())) {
        set_notifying(false);
        tree_.set_property(device_path(), kDevice, QStringLiteral("ServicesResolved"), false);
    }
    for (const QDBusMessage& message : disconnects) reply(message);
    if (tree_.has_object(device_path())) {
        tree_.set_property(device_path(), kDevice, QStringLiteral("Connected"), false);
        tree_.remove_children(device_path());
    }
}

void SimulatedBluez::set_notifying(bool notifying) {
    if (!tree_.has_object(characteristic_path())) return;
    const bool before =
        tree_.property(characteristic_path(), kGattCharacteristic, QStringLiteral("Notifying"))
            .toBool();
    tree_.set_property(characteristic_path(), kGattCharacteristic, QStringLiteral("Notifying"),
                       notifying);
    if (tree_.has_object(descriptor_path())) {
        tree_.set_property(descriptor_path(), kGattDescriptor, QStringLiteral("Value"),
                           notifying ? QByteArray::fromHex("0100") : QByteArray::fromHex("0000"));
    }
    if (before != notifying) emit notifying_changed(notifying);
}

// ---- D-Bus dispatch --------------------------------------------------------

void SimulatedBluez::record_call(const QDBusMessage& message) {
    QString entry = message.interface().section(QLatin1Char('.'), -1) + QLatin1Char('.') +
                    message.member() + QLatin1Char(' ') + message.path();
    for (const QVariant& argument : message.arguments()) {
        entry += QLatin1Char(' ') + describe_argument(argument);
    }
    calls_.append(entry);
}

bool SimulatedBluez::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    record_call(message);
    const QString interface = message.interface();
    if (interface == kProperties) return handle_properties(message);
    if (interface == kObjectManager && message.member() == QLatin1String("GetManagedObjects") &&
        message.path() == QLatin1String("/")) {
        reply(message, {QVariant::fromValue(tree_.managed_objects())});
        return true;
    }
    if (interface == kIntrospectable) {
        reply(message, {QStringLiteral("<!DOCTYPE node PUBLIC "
                                       "\"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                                       "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                       "introspect.dtd\">\n<node>%1</node>\n")
                            .arg(introspect(message.path()))});
        return true;
    }
    if (!tree_.has_interface(message.path(), interface)) {
        reply_error(
            message, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
            QStringLiteral("No such object or interface: %1 %2").arg(message.path(), interface));
        return true;
    }
    if (interface == kAdapter) return handle_adapter(message);
    if (interface == kDevice) return handle_device(message);
    if (interface == kGattCharacteristic) return handle_characteristic(message);
    if (interface == kGattDescriptor) return handle_descriptor(message);
    return false;
}

bool SimulatedBluez::handle_properties(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    const QString interface = args.value(0).toString();
    if (!tree_.has_interface(message.path(), interface)) {
        reply_error(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                    QStringLiteral("No such interface '%1'").arg(interface));
        return true;
    }
    const QString member = message.member();
    if (member == QLatin1String("GetAll")) {
        reply(message, {tree_.properties(message.path(), interface)});
        return true;
    }
    if (member == QLatin1String("Get")) {
        const QString name = args.value(1).toString();
        const QVariantMap props = tree_.properties(message.path(), interface);
        if (!props.contains(name)) {
            reply_error(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                        QStringLiteral("No such property '%1'").arg(name));
            return true;
        }
        reply(message, {QVariant::fromValue(QDBusVariant(props.value(name)))});
        return true;
    }
    if (member == QLatin1String("Set")) {
        const QString name = args.value(1).toString();
        const QVariant value = args.value(2).value<QDBusVariant>().variant();
        if (interface == kAdapter && name == QLatin1String("Powered")) {
            set_powered(value.toBool());
        } else if (name == QLatin1String("Alias") || name == QLatin1String("Trusted")) {
            tree_.set_property(message.path(), interface, name, value);
        } else {
            reply_error(message, QStringLiteral("org.bluez.Error.NotPermitted"),
                        QStringLiteral("Property '%1' is read-only").arg(name));
            return true;
        }
        reply(message);
        return true;
    }
    return false;
}

bool SimulatedBluez::handle_adapter(const QDBusMessage& message) {
    const QString member = message.member();
    const bool powered = tree_.property(kAdapterPath, kAdapter, QStringLiteral("Powered")).toBool();
    if (member == QLatin1String("StartDiscovery")) {
        if (!powered) {
            reply_error(message, QStringLiteral("org.bluez.Error.NotReady"),
                        QStringLiteral("Resource Not Ready"));
            return true;
        }
        reply(message);
        tree_.set_property(kAdapterPath, kAdapter, QStringLiteral("Discovering"), true);
        if (advertising_) show_device();
        return true;
    }
    if (member == QLatin1String("StopDiscovery")) {
        reply(message);
        tree_.set_property(kAdapterPath, kAdapter, QStringLiteral("Discovering"), false);
        return true;
    }
    if (member == QLatin1String("SetDiscoveryFilter")) {
        reply(message);
        return true;
    }
    if (member == QLatin1String("GetDiscoveryFilters")) {
        reply(message, {QStringList{QStringLiteral("UUIDs"), QStringLiteral("RSSI"),
                                    QStringLiteral("Transport"), QStringLiteral("DuplicateData")}});
        return true;
    }
    if (member == QLatin1String("RemoveDevice")) {
        const QString path = message.arguments().value(0).value<QDBusObjectPath>().path();
        if (path == device_path()) {
            drop_connection();
            tree_.remove_object(path);
        }
        reply(message);
        return true;
    }
    return false;
}

bool SimulatedBluez::handle_device(const QDBusMessage& message) {
    const QString member = message.member();
    if (member == QLatin1String("Connect")) {
        connect_device(message);
        return true;
    }
    if (member == QLatin1String("Disconnect")) {
        disconnect_device(message);
        return true;
    }
    reply_error(message, QStringLiteral("org.bluez.Error.NotSupported"),
                QStringLiteral("Operation is not supported"));
    return true;
}

bool SimulatedBluez::handle_characteristic(const QDBusMessage& message) {
    const QString member = message.member();
    if (member == QLatin1String("StartNotify")) {
        if (link_ == Link::Disconnecting) {
            reply_error(message, QStringLiteral("org.bluez.Error.NotConnected"),
                        QStringLiteral("Not Connected"));
            return true;
        }
        reply(message);
        set_notifying(true);
        return true;
    }
    if (member == QLatin1String("StopNotify")) {
        reply(message);
        set_notifying(false);
        return true;
    }
    if (member == QLatin1String("ReadValue") || member == QLatin1String("WriteValue")) {
        // The characteristic only notifies, like the real sensor's.
        reply_error(message, QStringLiteral("org.bluez.Error.NotPermitted"),
                    member == QLatin1String("ReadValue") ? QStringLiteral("Read not permitted")
                                                         : QStringLiteral("Write not permitted"));
        return true;
    }
    reply_error(message, QStringLiteral("org.bluez.Error.NotSupported"),
                QStringLiteral("Operation is not supported"));
    return true;
}

bool SimulatedBluez::handle_descriptor(const QDBusMessage& message) {
    const QString member = message.member();
    if (member == QLatin1String("ReadValue")) {
        reply(message, {tree_.property(message.path(), kGattDescriptor, QStringLiteral("Value"))});
        return true;
    }
    if (member == QLatin1String("WriteValue")) {
        const QByteArray value = message.arguments().value(0).toByteArray();
        reply(message);
        set_notifying(value == QByteArray::fromHex("0100") || value == QByteArray::fromHex("0200"));
        return true;
    }
    reply_error(message, QStringLiteral("org.bluez.Error.NotSupported"),
                QStringLiteral("Operation is not supported"));
    return true;
}

void SimulatedBluez::reply(const QDBusMessage& message, const QVariantList& arguments) {
    QDBusMessage answer = message.createReply(arguments);
    bus_.send(answer);
}

void SimulatedBluez::reply_error(const QDBusMessage& message, const QString& name,
                                 const QString& text) {
    bus_.send(message.createErrorReply(name, text));
}

QString SimulatedBluez::introspect(const QString& path) const {
    QString xml;
    if (path == QLatin1String("/")) {
        xml += QStringLiteral("<interface name=\"%1\"/>").arg(kObjectManager);
    }
    for (const QString& child : tree_.child_names(path)) {
        xml += QStringLiteral("<node name=\"%1\"/>").arg(child);
    }
    return xml;
}
