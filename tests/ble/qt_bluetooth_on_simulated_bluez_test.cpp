// The Qt Bluetooth stack itself, unchanged, against the simulated BlueZ: the
// whole central road from scan to notifications, run on a thread of its own
// the way the monitor runs it.
#include <QBluetoothDeviceDiscoveryAgent>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>
#include <QTest>
#include <atomic>
#include <mutex>

#include "ble/simulated_bluez_environment.h"
#include "common/closure_queue.h"

namespace {
const QBluetoothUuid kService(QStringLiteral("4fafc201-1fb5-459e-8fcc-c5c9c331914b"));
const QBluetoothUuid kCharacteristic(QStringLiteral("64348145-71d6-4293-a6f7-5c3d6559c39b"));

// What the central saw, readable from the test thread.
class EventLog {
public:
    void note(const QString& event) {
        std::lock_guard guard(mutex_);
        events_.append(event);
    }
    QStringList events() {
        std::lock_guard guard(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    QStringList events_;
};

// Lives on the BLE thread and walks scan -> connect -> discover -> subscribe.
class Central : public QObject {
    Q_OBJECT
public:
    explicit Central(EventLog& log) : log_(log) {}

    void start(const QString& wanted_name) {
        agent_ = new QBluetoothDeviceDiscoveryAgent(this);
        agent_->setLowEnergyDiscoveryTimeout(8000);
        // Signals may fire inside start(), so everything is connected first.
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                [this, wanted_name](const QBluetoothDeviceInfo& info) {
                    if (controller_ || info.name() != wanted_name) return;
                    agent_->stop();
                    note(QStringLiteral("found ") + info.name());
                    connect_to(info);
                });
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, this,
                [this] { note(QStringLiteral("scan finished")); });
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this] { note(QStringLiteral("scan error: ") + agent_->errorString()); });
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }

    void disconnect_device() {
        if (controller_) controller_->disconnectFromDevice();
    }

private:
    void note(const QString& event) { log_.note(event); }

    void connect_to(const QBluetoothDeviceInfo& info) {
        controller_ = QLowEnergyController::createCentral(info, this);
        connect(controller_, &QLowEnergyController::connected, this, [this] {
            note(QStringLiteral("connected"));
            controller_->discoverServices();
        });
        connect(controller_, &QLowEnergyController::disconnected, this,
                [this] { note(QStringLiteral("disconnected")); });
        connect(controller_, &QLowEnergyController::errorOccurred, this, [this] {
            note(QStringLiteral("controller error: ") + controller_->errorString());
        });
        connect(controller_, &QLowEnergyController::discoveryFinished, this, [this] {
            note(QStringLiteral("services discovered"));
            subscribe();
        });
        controller_->connectToDevice();
    }

    void subscribe() {
        service_ = controller_->createServiceObject(kService, this);
        if (!service_) {
            note(QStringLiteral("no service"));
            return;
        }
        connect(service_, &QLowEnergyService::stateChanged, this,
                [this](QLowEnergyService::ServiceState state) {
                    if (state != QLowEnergyService::RemoteServiceDiscovered) return;
                    const QLowEnergyCharacteristic characteristic =
                        service_->characteristic(kCharacteristic);
                    const QLowEnergyDescriptor config = characteristic.descriptor(
                        QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
                    note(QStringLiteral("details: char %1 descriptor %2")
                             .arg(characteristic.isValid())
                             .arg(config.isValid()));
                    if (config.isValid()) {
                        service_->writeDescriptor(config, QByteArray::fromHex("0100"));
                    }
                });
        connect(service_, &QLowEnergyService::descriptorWritten, this,
                [this](const QLowEnergyDescriptor&, const QByteArray& value) {
                    note(QStringLiteral("subscribed ") + QString::fromLatin1(value.toHex()));
                });
        connect(service_, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic&, const QByteArray& value) {
                    note(QStringLiteral("value ") + QString::fromUtf8(value));
                });
        connect(service_, &QLowEnergyService::errorOccurred, this,
                [this] { note(QStringLiteral("service error")); });
        service_->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    }

    EventLog& log_;
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
    QLowEnergyController* controller_ = nullptr;
    QLowEnergyService* service_ = nullptr;
};
}  // namespace

class TestQtBluetoothOnSimulatedBluez : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString error = env_.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        queue_.moveToThread(&ble_thread_);
        ble_thread_.start();
    }
    void cleanupTestCase() {
        queue_.submit([] { QThread::currentThread()->quit(); });
        ble_thread_.wait();
        env_.stop();
    }

    void scans_connects_and_receives_notifications() {
        env_.sim.advertise({{QStringLiteral("name"), QStringLiteral("Quellaris")}});
        EventLog log;
        // Work reaches the BLE thread through a closure queue, as the monitor's does.
        Central* central = nullptr;
        queue_.submit([&log, &central] {
            central = new Central(log);
            central->start(QStringLiteral("Quellaris"));
        });

        QTRY_VERIFY_WITH_TIMEOUT(log.events().contains(QStringLiteral("subscribed 0100")), 15000);
        QVERIFY(log.events().contains(QStringLiteral("details: char 1 descriptor 1")));
        QTRY_VERIFY(env_.sim.state().value(QStringLiteral("notifying")).toBool());

        QVERIFY(env_.sim.notify("12,15,17,12,15,18"));
        QVERIFY(env_.sim.notify("12,15,17,12,15,18"));
        QTRY_COMPARE_WITH_TIMEOUT(log.events().count(QStringLiteral("value 12,15,17,12,15,18")), 2,
                                  5000);

        // Enabling notifications is the only request that reaches the device.
        const QStringList calls = env_.sim.calls();
        QCOMPARE(calls.filter(QStringLiteral("StartNotify")).size(), 1);
        QVERIFY2(calls.filter(QStringLiteral("WriteValue")).isEmpty(),
                 qPrintable(calls.join('\n')));

        queue_.submit([&central] { central->disconnect_device(); });
        QTRY_VERIFY_WITH_TIMEOUT(log.events().contains(QStringLiteral("disconnected")), 10000);
        QVERIFY(!env_.sim.state().value(QStringLiteral("connected")).toBool());

        std::atomic<bool> deleted{false};
        queue_.submit([&central, &deleted] {
            delete central;
            deleted = true;
        });
        QTRY_VERIFY(deleted.load());
    }

private:
    SimulatedBluezEnvironment env_;
    QThread ble_thread_;
    ClosureQueue queue_;
};

QTEST_GUILESS_MAIN(TestQtBluetoothOnSimulatedBluez)
#include "qt_bluetooth_on_simulated_bluez_test.moc"
