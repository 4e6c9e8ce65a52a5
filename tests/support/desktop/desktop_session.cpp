#include "support/desktop/desktop_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "support/program_run.h"

#ifndef QUELLARIS_PRIVATE_SESSION_BUS_CONFIG
#error "QUELLARIS_PRIVATE_SESSION_BUS_CONFIG must name the bus configuration file"
#endif

namespace {
constexpr int START_MS = 20000;
}

QString DesktopSession::start() {
    QString error;
    if (!xvfb_.start(std::chrono::milliseconds(START_MS), &error)) return error;
    error = bus_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=" QUELLARIS_PRIVATE_SESSION_BUS_CONFIG),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!error.isEmpty()) return error;
    if (!bus_.wait_for_output("\n", START_MS))
        return QStringLiteral("dbus-daemon printed no address");
    const QByteArray output = bus_.output();
    bus_address_ = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
    return {};
}

QStringList DesktopSession::environment() const {
    return {QStringLiteral("DISPLAY=") + xvfb_.display(),
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus_address_,
            QStringLiteral("QT_QPA_PLATFORM=xcb")};
}

QByteArray DesktopSession::run(const QString& program, const QStringList& arguments) {
    SpawnedProcess process;
    if (!process
             .start(program, arguments, environment(), SpawnedProcess::Capture::StandardOutput,
                    SpawnedProcess::Uncaptured::Discard)
             .isEmpty()) {
        return {};
    }
    while (process.read_available(START_MS)) {
    }
    process.wait_for_exit(START_MS);
    return process.output();
}

bool DesktopSession::bus_has_owner(const QString& name) {
    const QByteArray reply = run(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
         QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
         QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
    return reply.contains("boolean true");
}

QString DesktopSession::start_notification_server() {
    // Its own configuration, whatever the machine has.
    const QString error =
        dunst_.start(QStringLiteral("dunst"),
                     {QStringLiteral("-config"), QStringLiteral(QUELLARIS_DUNSTRC)}, environment(),
                     SpawnedProcess::Capture::StandardOutput, SpawnedProcess::Uncaptured::Discard);
    if (!error.isEmpty()) return error;
    if (!wait_until(
            [this] { return bus_has_owner(QStringLiteral("org.freedesktop.Notifications")); },
            START_MS)) {
        return QStringLiteral("dunst did not take org.freedesktop.Notifications");
    }
    return {};
}

void DesktopSession::stop_notification_server() {
    dunst_.stop();
    wait_until([this] { return !bus_has_owner(QStringLiteral("org.freedesktop.Notifications")); },
               START_MS);
}

QString DesktopSession::start_tray() {
    const QString error = trayer_.start(
        QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
         QStringLiteral("--height"), QStringLiteral("22"), QStringLiteral("--tint"),
         QStringLiteral("0x303030"), QStringLiteral("--transparent"), QStringLiteral("true"),
         QStringLiteral("--alpha"), QStringLiteral("0")},
        environment(), SpawnedProcess::Capture::StandardOutput,
        SpawnedProcess::Uncaptured::Discard);
    if (!error.isEmpty()) return error;
    if (!wait_until(
            [&] {
                return !run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--name"),
                             QStringLiteral("panel")})
                            .trimmed()
                            .isEmpty();
            },
            START_MS)) {
        return QStringLiteral("trayer did not show its panel");
    }
    return {};
}

QStringList DesktopSession::tray_windows() {
    const QByteArray panel =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("panel")})
            .trimmed()
            .split('\n')
            .value(0);
    if (panel.isEmpty()) return {};
    const QString tree = QString::fromUtf8(
        run(QStringLiteral("xwininfo"),
            {QStringLiteral("-tree"), QStringLiteral("-id"), QString::fromLatin1(panel)}));
    // The panel's descendants are the indented lines that start with a window id.
    QStringList windows;
    for (const QString& line : tree.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (line.startsWith(u' ') && trimmed.startsWith(QStringLiteral("0x"))) windows << trimmed;
    }
    return windows;
}

int DesktopSession::displayed_notifications() {
    bool ok = false;
    const int count =
        run(QStringLiteral("dunstctl"), {QStringLiteral("count"), QStringLiteral("displayed")})
            .trimmed()
            .toInt(&ok);
    return ok ? count : -1;
}

QJsonArray DesktopSession::shown_notifications() {
    run(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
    const QJsonDocument history =
        QJsonDocument::fromJson(run(QStringLiteral("dunstctl"), {QStringLiteral("history")}));
    QJsonArray shown;
    const QJsonArray data = history.object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue& list : data) {
        for (const QJsonValue& entry : list.toArray()) {
            const QJsonObject fields = entry.toObject();
            QJsonObject plain;
            for (const char* key : {"summary", "body", "appname"}) {
                plain.insert(
                    QLatin1String(key),
                    fields.value(QLatin1String(key)).toObject().value(QStringLiteral("data")));
            }
            // The timeout dunstrc gives each urgency, in microseconds.
            const qint64 timeout = fields.value(QStringLiteral("timeout"))
                                       .toObject()
                                       .value(QStringLiteral("data"))
                                       .toInteger();
            const char* urgency = timeout == 1001'000'000   ? "LOW"
                                  : timeout == 1002'000'000 ? "NORMAL"
                                  : timeout == 1003'000'000 ? "CRITICAL"
                                                            : "";
            plain.insert(QStringLiteral("urgency"), QLatin1String(urgency));
            shown.append(plain);
        }
    }
    return shown;
}

bool DesktopSession::wait_until(const std::function<bool()>& condition, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}
