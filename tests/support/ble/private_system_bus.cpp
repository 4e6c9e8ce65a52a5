#include "private_system_bus.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QDeadlineTimer>

#ifndef QUELLARIS_PRIVATE_BUS_CONFIG
#error "QUELLARIS_PRIVATE_BUS_CONFIG must name the bus configuration file"
#endif

namespace {
constexpr int kStartTimeoutMs = 10000;
}

void end_child_with_parent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stop_child(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

PrivateSystemBus::~PrivateSystemBus() { stop(); }

QString PrivateSystemBus::start() {
    stop();
    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::SeparateChannels);
    // The daemon's own complaints (it cannot raise its fd limit when not
    // privileged) are noise for the test log.
    daemon_->setStandardErrorFile(QProcess::nullDevice());
    end_child_with_parent(*daemon_);
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=" QUELLARIS_PRIVATE_BUS_CONFIG),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_->waitForStarted(kStartTimeoutMs)) {
        return QStringLiteral("cannot start dbus-daemon: %1").arg(daemon_->errorString());
    }
    QByteArray output;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!output.contains('\n')) {
        if (deadline.hasExpired() || !daemon_->waitForReadyRead(int(deadline.remainingTime()))) {
            stop();
            return QStringLiteral("dbus-daemon printed no address");
        }
        output += daemon_->readAllStandardOutput();
    }
    address_ = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    return {};
}

void PrivateSystemBus::stop() {
    if (daemon_) stop_child(*daemon_);
    daemon_.reset();
}
