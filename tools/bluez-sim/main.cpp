// quellaris-bluez-sim: a simulated bluetoothd for tests and demonstrations.
//
//   quellaris-bluez-sim --version           prints the BlueZ version it plays
//   quellaris-bluez-sim [--bus ADDRESS] [--demo] [--disconnect-delay MS] [--temporary-timeout MS]
//
// Without --bus it joins the bus in DBUS_SYSTEM_BUS_ADDRESS. It owns org.bluez
// there, plus org.quellaris.BluezSim for remote control, and prints one line
// "quellaris-bluez-sim ready" once both names are taken. --demo advertises a
// sensor named "Quellaris" at once and feeds it readings. --disconnect-delay
// (default 300) and --temporary-timeout (default 30000) set how long BlueZ takes
// to take a link down and to forget a device it no longer hears.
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
int fail(const QString& text, int status = 1) {
    QTextStream(stderr) << "quellaris-bluez-sim: " << text << Qt::endl;
    return status;
}

constexpr int BAD_USAGE = 2;

// A whole number of milliseconds, 0 or more.
bool parse_milliseconds(const QString& text, int& value) {
    bool ok = false;
    const int parsed = text.toInt(&ok);
    if (!ok || parsed < 0) return false;
    value = parsed;
    return true;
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
    BluezTiming timing;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == QLatin1String("--bus") && has_value) {
            address = args[++i];
        } else if (arg == QLatin1String("--demo")) {
            demo = true;
        } else if (arg == QLatin1String("--disconnect-delay") ||
                   arg == QLatin1String("--temporary-timeout")) {
            int& value = arg == QLatin1String("--disconnect-delay") ? timing.disconnect_delay_ms
                                                                    : timing.temporary_timeout_ms;
            if (!has_value || !parse_milliseconds(args[++i], value)) {
                return fail(QStringLiteral("%1 needs a whole number of milliseconds").arg(arg),
                            BAD_USAGE);
            }
        } else {
            return fail(QStringLiteral("unknown argument %1").arg(arg), BAD_USAGE);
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

    SimulatedBluez bluez(bluez_bus, timing);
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
