#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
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
    // How long a Connect takes before the link is up.
    int connect_delay_ms = 0;
};

// How the simulated daemon's timing follows BlueZ 5.66.
struct BluezTiming {
    // Disconnect answers, and Connected/ServicesResolved turn false, only this long after the
    // call, once the link is down. 0: at once.
    int disconnect_delay_ms = 300;
    // A device that is neither connected nor advertising stays in the tree this long (BlueZ's
    // TemporaryTimeout), so a scan in the meantime still reports it.
    int temporary_timeout_ms = 30000;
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

    SimulatedBluez(QDBusConnection bus, BluezTiming timing, QObject* parent = nullptr);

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
    // Changes the timing until the next reset(), which brings back the start-up timing.
    void set_timing(const BluezTiming& timing) { timing_ = timing; }
    BluezTiming timing() const { return timing_; }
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

    enum class Link { Idle, Connecting, Connected, Disconnecting };

    void record_call(const QDBusMessage& message);
    void show_device();
    // Removes the device once it is neither connected nor advertising, after the temporary
    // timeout; a device that is connected is never removed.
    void schedule_forget();
    void forget_device();
    void connect_device(const QDBusMessage& message);
    void establish_link();
    void disconnect_device(const QDBusMessage& message);
    void finish_disconnect();
    // The link ends at once (power lost, out of range): pending calls get their answers.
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
    const BluezTiming start_timing_;
    BluezTiming timing_;
    SensorScenario scenario_;
    bool advertising_ = false;
    // Bumped on every change of the device's presence, so that timers started
    // for an earlier advertisement or removal do nothing.
    quint64 epoch_ = 0;
    // Bumped on every change of the link, so that timers started for an earlier
    // connect or disconnect do nothing.
    quint64 link_epoch_ = 0;
    Link link_ = Link::Idle;
    QDBusMessage pending_connect_;
    QList<QDBusMessage> pending_disconnects_;
    QStringList calls_;
};
