#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "object_tree.h"

// What the simulated sensor does, set by the test before it advertises.
struct SensorScenario {
    QString address = QStringLiteral("C0:FF:EE:00:00:01");
    // Name from the device record (Device1.Name); empty: the stack knows none.
    QString name;
    // Name carried only by the advertisement; it reaches the bus as Alias.
    QString local_name;
    bool refuse_connect = false;
    bool has_characteristic = true;
    bool has_config_descriptor = true;
    // False: Connected turns true but ServicesResolved never follows.
    bool resolve_services = true;
};

// Plays bluetoothd on the bus: adapter hci0 and at most one remote sensor,
// exposed through BlueZ's object manager, Adapter1, Device1, GattService1,
// GattCharacteristic1 and GattDescriptor1 interfaces. Every method call that
// reaches it is kept in a call log for the test to inspect.
class SimulatedBluez : public QDBusVirtualObject {
    Q_OBJECT
public:
    static const QString kAdapterPath;
    static const QString kServiceUuid;
    static const QString kCharacteristicUuid;
    static const QString kClientConfigUuid;

    explicit SimulatedBluez(QDBusConnection bus, QObject* parent = nullptr);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

    // Control side (see SimControl).
    void advertise(const SensorScenario& scenario);
    bool notify(const QByteArray& payload);
    void switch_off();
    // Stops or restarts advertising. A connected device that stops advertising stays connected
    // and vanishes from the bus once the link is gone, like a peripheral that sleeps after use.
    void set_advertising(bool advertising);
    // Lets a connection that waits for its services (resolve_services false) complete.
    void resolve_services();
    void set_powered(bool powered);
    void reset();
    QStringList calls() const { return calls_; }
    void clear_calls() { calls_.clear(); }
    QVariantMap state() const;

signals:
    // Emitted whenever notifications get enabled or disabled.
    void notifying_changed(bool notifying);

private:
    QString device_path() const;
    QString service_path() const;
    QString characteristic_path() const;
    QString descriptor_path() const;

    void record_call(const QDBusMessage& message);
    void show_device();
    void connect_device(const QDBusMessage& message);
    void drop_connection();
    void set_notifying(bool notifying);

    bool handle_properties(const QDBusMessage& message);
    bool handle_adapter(const QDBusMessage& message);
    bool handle_device(const QDBusMessage& message);
    bool handle_characteristic(const QDBusMessage& message);
    bool handle_descriptor(const QDBusMessage& message);
    void reply(const QDBusMessage& message, const QVariantList& arguments = {});
    void reply_error(const QDBusMessage& message, const QString& name, const QString& text);

    QDBusConnection bus_;
    ObjectTree tree_;
    SensorScenario scenario_;
    bool advertising_ = false;
    // Bumped on every change of the device's presence, so that timers started
    // for an earlier connection or advertisement do nothing.
    quint64 epoch_ = 0;
    QStringList calls_;
};
