#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/spawned_process.h"

// A private mosquitto broker on 127.0.0.1, on a free port, with its own config file in a
// temporary folder; stopped with the object. Options are plain config lines, so each test says
// what its broker does (logins, TLS listeners).
class MosquittoBroker {
public:
    MosquittoBroker();
    ~MosquittoBroker();

    // The folder for the broker's files (config, passwords, certificates).
    QString folder() const { return folder_.path(); }
    QString file_path(const QString& name) const { return folder_.filePath(name); }

    // A plain listener on `port()` is always there; `extra_config` adds lines (more listeners,
    // logins). The broker logs everything to a file that log() reads.
    // Returns an empty text on success, otherwise what went wrong.
    QString start(const QStringList& extra_config = {});
    // Stops the broker and starts it again on the same ports with the same config.
    QString restart();
    void stop();

    quint16 port() const { return port_; }
    QString url() const;
    QByteArray log() const;

    // A port nobody listens on at the moment it is asked for.
    static quint16 free_port();
    // Waits until something accepts connections on 127.0.0.1:`port`.
    static bool wait_until_listening(quint16 port, int timeout_ms);

    // Adds a login to file_path("passwords") with mosquitto_passwd (for a "password_file" line).
    // Returns an empty text on success, otherwise what went wrong.
    QString add_login(const QString& user, const QString& password);

private:
    QString configure_and_launch(const QStringList& extra_config);
    QString launch();

    QTemporaryDir folder_;
    quint16 port_ = 0;
    QStringList extra_config_;
    QStringList listening_ports_;
    std::unique_ptr<SpawnedProcess> process_;
};
