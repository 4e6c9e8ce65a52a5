// quellaris-bluez-sim: a simulated bluetoothd for tests and demonstrations.
//
//   quellaris-bluez-sim --version           prints the BlueZ version it plays
//   quellaris-bluez-sim [--bus ADDRESS] [--demo]
//
// Without --bus it joins the bus in DBUS_SYSTEM_BUS_ADDRESS. It owns org.bluez
// there, plus org.quellaris.BluezSim for remote control, and prints one line
// "quellaris-bluez-sim ready" once both names are taken. --demo advertises a
// sensor named "Quellaris" at once and feeds it readings.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "demo_feed.h"
#include "sim_control.h"
#include "simulated_bluez.h"

namespace {
int fail(const QString& text) {
    QTextStream(stderr) << "quellaris-bluez-sim: " << text << Qt::endl;
    return 1;
}

bool take_name(QDBusConnection& bus, const QString& name) {
    const auto reply =
        bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}
}  // namespace

int main(int argc, char** argv) {
    // Qt Bluetooth asks the executable that owns org.bluez for its version and
    // only uses BlueZ's D-Bus GATT API from 5.42 on.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::puts("5.66");
            return 0;
        }
    }

    QCoreApplication app(argc, argv);
    register_bluez_dbus_types();

    QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    bool demo = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--bus") && i + 1 < args.size()) {
            address = args[++i];
        } else if (args[i] == QLatin1String("--demo")) {
            demo = true;
        } else {
            return fail(QStringLiteral("unknown argument %1").arg(args[i]));
        }
    }
    if (address.isEmpty())
        return fail(QStringLiteral("no bus: give --bus or DBUS_SYSTEM_BUS_ADDRESS"));

    // Two connections: one plays bluetoothd, the other carries the test's control calls.
    QDBusConnection bluez_bus = QDBusConnection::connectToBus(address, QStringLiteral("bluez"));
    QDBusConnection control_bus = QDBusConnection::connectToBus(address, QStringLiteral("control"));
    if (!bluez_bus.isConnected() || !control_bus.isConnected()) {
        return fail(QStringLiteral("cannot connect to %1: %2")
                        .arg(address, bluez_bus.lastError().message()));
    }

    SimulatedBluez bluez(bluez_bus);
    if (!bluez_bus.registerVirtualObject(QStringLiteral("/"), &bluez, QDBusConnection::SubPath)) {
        return fail(QStringLiteral("cannot export the object tree"));
    }
    SimControl control(bluez);
    if (!control_bus.registerObject(QString::fromLatin1(SimControl::kObjectPath), &control,
                                    QDBusConnection::ExportScriptableSlots)) {
        return fail(QStringLiteral("cannot export the control object"));
    }
    if (!take_name(bluez_bus, QStringLiteral("org.bluez")) ||
        !take_name(control_bus, QString::fromLatin1(SimControl::kServiceName))) {
        return fail(QStringLiteral("cannot own org.bluez (is another one running?)"));
    }

    std::unique_ptr<DemoFeed> feed;
    if (demo) {
        feed = std::make_unique<DemoFeed>(bluez);
        SensorScenario sensor;
        sensor.name = QStringLiteral("Quellaris");
        bluez.advertise(sensor);
    }

    std::puts("quellaris-bluez-sim ready");
    std::fflush(stdout);
    return app.exec();
}
