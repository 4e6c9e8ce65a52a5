/*
 * Runs a dbus-daemon, reads its address from its output and makes that the system bus address for
 * this process.
 */
#include "private_system_bus.h"

#ifndef QUELLARIS_PRIVATE_BUS_CONFIG
#error "QUELLARIS_PRIVATE_BUS_CONFIG must name the bus configuration file"
#endif

QString PrivateSystemBus::start() {
    const QString error =
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" QUELLARIS_PRIVATE_BUS_CONFIG),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!error.isEmpty()) return error;
    // The address is complete only once its newline has arrived; before that a part of it could be
    // read.
    if (!daemon_.wait_for_output("\n", 10000)) {
        stop();
        return QStringLiteral("dbus-daemon printed no address");
    }
    const QByteArray output = daemon_.output();
    address_ = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    return {};
}
