/*
 * Starts the simulator as a child process and turns each control method into a blocking D-Bus call
 * to it. start() waits for the tool's "ready" line before it connects, since the control calls
 * need both the running process and the connection. All control methods go through call(), which
 * finds the connection by connection_name_, so they belong between start() and stop().
 */
#include "bluez_sim_process.h"

#include <QDBusArgument>
#include <QDBusMessage>

#ifndef QUELLARIS_BLUEZ_SIM_EXECUTABLE
#error "QUELLARIS_BLUEZ_SIM_EXECUTABLE must name the quellaris-bluez-sim executable"
#endif

namespace {
constexpr int kStartTimeoutMs = 10000;
constexpr int kCallTimeoutMs = 10000;
}  // namespace

BluezSimProcess::~BluezSimProcess() { stop(); }

QString BluezSimProcess::start(const QString& bus_address) {
    // A second start() replaces the earlier process and connection.
    stop();
    // A sanitizer build of the tool is not what is under test: it reports nothing.
    QString error = process_.start(QStringLiteral(QUELLARIS_BLUEZ_SIM_EXECUTABLE),
                                   {QStringLiteral("--bus"), bus_address},
                                   {QStringLiteral("TSAN_OPTIONS=report_bugs=0")});
    if (!error.isEmpty()) return error;
    if (!process_.wait_for_output("ready", kStartTimeoutMs)) {
        stop();
        return QStringLiteral("quellaris-bluez-sim did not get ready");
    }
    // Qt keeps connections by name and hands out the existing one for a name already in use. The
    // counter is shared by all instances, so each start gets a connection of its own:
    // quellaris-sim-control-1, then -2.
    static int serial = 0;
    connection_name_ = QStringLiteral("quellaris-sim-control-%1").arg(++serial);
    if (!QDBusConnection::connectToBus(bus_address, connection_name_).isConnected()) {
        stop();
        return QStringLiteral("cannot reach the private bus at %1").arg(bus_address);
    }
    return {};
}

void BluezSimProcess::stop() {
    // The name is set only once a connection is attempted, so stop() also works before that and
    // when called twice.
    if (!connection_name_.isEmpty()) QDBusConnection::disconnectFromBus(connection_name_);
    connection_name_.clear();
    process_.stop();
}

// Blocks the calling thread until the answer or the timeout. An error is logged as a warning and
// the error message is returned to the caller.
QDBusMessage BluezSimProcess::call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.quellaris.BluezSim"), QStringLiteral("/org/quellaris/sim"),
        QStringLiteral("org.quellaris.BluezSim1"), method);
    message.setArguments(arguments);
    QDBusMessage answer =
        QDBusConnection(connection_name_).call(message, QDBus::Block, kCallTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        qWarning("quellaris-bluez-sim %s failed: %s", qPrintable(method),
                 qPrintable(answer.errorMessage()));
    }
    return answer;
}

void BluezSimProcess::advertise(const QVariantMap& options) {
    call(QStringLiteral("Advertise"), {options});
}
bool BluezSimProcess::notify(const QByteArray& payload) {
    return call(QStringLiteral("Notify"), {payload}).arguments().value(0).toBool();
}
void BluezSimProcess::switch_off() { call(QStringLiteral("SwitchOff")); }
void BluezSimProcess::set_advertising(bool advertising) {
    call(QStringLiteral("SetAdvertising"), {advertising});
}
void BluezSimProcess::resolve_services() { call(QStringLiteral("ResolveServices")); }
void BluezSimProcess::set_powered(bool powered) { call(QStringLiteral("SetPowered"), {powered}); }
void BluezSimProcess::set_timing(const QVariantMap& options) {
    call(QStringLiteral("SetTiming"), {options});
}
void BluezSimProcess::reset() { call(QStringLiteral("Reset")); }
QStringList BluezSimProcess::calls() {
    return call(QStringLiteral("Calls")).arguments().value(0).toStringList();
}
QVariantMap BluezSimProcess::state() {
    // A map inside a reply arrives as a QDBusArgument still to be unpacked, which qdbus_cast does.
    return qdbus_cast<QVariantMap>(call(QStringLiteral("State")).arguments().value(0));
}
