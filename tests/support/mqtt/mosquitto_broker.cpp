#include "mqtt/mosquitto_broker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr int START_TIMEOUT_MS = 30000;

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Run as root (CI), mosquitto would drop to the "mosquitto" user and could not read the files of
// the test's private folder; naming the current user keeps it as it was started.
QString current_user() {
    const passwd* entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

}  // namespace

MosquittoBroker::MosquittoBroker() = default;

MosquittoBroker::~MosquittoBroker() { stop(); }

quint16 MosquittoBroker::free_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

bool MosquittoBroker::wait_until_listening(quint16 port, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(port);
        const bool accepted =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (accepted) return true;
        QThread::msleep(50);
    }
    return false;
}

QString MosquittoBroker::start(const QStringList& extra_config) {
    // Tests run side by side: another one may take the free port before this broker binds it.
    QString error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        error = configure_and_launch(extra_config);
        if (error.isEmpty()) break;
    }
    return error;
}

QString MosquittoBroker::configure_and_launch(const QStringList& extra_config) {
    if (!folder_.isValid()) return QStringLiteral("no temporary folder");
    port_ = free_port();
    extra_config_ = extra_config;
    QStringList lines{
        QStringLiteral("user %1").arg(current_user()), QStringLiteral("persistence false"),
        QStringLiteral("log_dest file %1").arg(file_path(QStringLiteral("mosquitto.log"))),
        QStringLiteral("log_type all"), QStringLiteral("listener %1 127.0.0.1").arg(port_)};
    // Logins apply to every listener unless a test's own lines say otherwise.
    bool has_login = false;
    for (const QString& line : extra_config)
        has_login |= line.startsWith(QLatin1String("password_file"));
    if (!has_login) lines.append(QStringLiteral("allow_anonymous true"));
    lines += extra_config;

    listening_ports_.clear();
    static const QRegularExpression listener(QStringLiteral("^listener (\\d+)"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = listener.match(line);
        if (match.hasMatch()) listening_ports_.append(match.captured(1));
    }

    QFile config(file_path(QStringLiteral("mosquitto.conf")));
    if (!config.open(QIODevice::WriteOnly)) return config.errorString();
    config.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    config.close();
    return launch();
}

QString MosquittoBroker::launch() {
    QFile::remove(file_path(QStringLiteral("mosquitto.log")));
    process_ = std::make_unique<SpawnedProcess>();
    const QString error =
        process_->start(QStringLiteral("mosquitto"),
                        {QStringLiteral("-c"), file_path(QStringLiteral("mosquitto.conf"))});
    if (!error.isEmpty()) return error;
    for (const QString& port : listening_ports_) {
        if (!wait_until_listening(port.toUShort(), START_TIMEOUT_MS)) {
            process_->stop();
            return QStringLiteral("mosquitto does not listen on %1: %2")
                .arg(port, QString::fromLocal8Bit(process_->output()));
        }
    }
    // Listening ports alone could be another program's: the broker's own "running" line comes
    // once all of its listeners are open.
    const QDeadlineTimer deadline(START_TIMEOUT_MS);
    while (!log().contains(" running")) {
        if (!process_->running() || deadline.hasExpired()) {
            process_->stop();
            return QStringLiteral("mosquitto did not start: ") + QString::fromLocal8Bit(log());
        }
        QThread::msleep(20);
    }
    return {};
}

QString MosquittoBroker::restart() {
    stop();
    return launch();
}

void MosquittoBroker::stop() {
    if (process_) process_->stop();
}

QString MosquittoBroker::url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(port_); }

QByteArray MosquittoBroker::log() const {
    QFile file(file_path(QStringLiteral("mosquitto.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString MosquittoBroker::add_login(const QString& user, const QString& password) {
    const QString path = file_path(QStringLiteral("passwords"));
    if (!QFile::exists(path)) {
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly)) return empty.errorString();
    }
    SpawnedProcess tool;
    const QString error = tool.start(QStringLiteral("mosquitto_passwd"),
                                     {QStringLiteral("-b"), path, user, password});
    if (!error.isEmpty()) return error;
    if (!tool.wait_for_exit(30000) || tool.exit_code() != 0) {
        return QStringLiteral("mosquitto_passwd failed: ") + QString::fromLocal8Bit(tool.output());
    }
    return {};
}
