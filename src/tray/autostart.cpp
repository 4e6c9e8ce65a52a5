#include "tray/autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <utility>

Autostart::Autostart(QString user_folder) : user_folder_(std::move(user_folder)) {}

QString Autostart::default_user_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString Autostart::user_file() const {
    return user_folder_ + u'/' + QLatin1String(AUTOSTART_FILE_NAME);
}

bool Autostart::enabled() const {
    QFile file(user_file());
    if (!file.open(QIODevice::ReadOnly)) return true;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("Hidden=")) return line != "Hidden=true";
    }
    return true;
}

bool Autostart::set_enabled(bool enabled, QString* error) {
    if (enabled) {
        if (!QFile::exists(user_file()) || QFile::remove(user_file())) return true;
        *error = user_file();
        return false;
    }
    QSaveFile file(user_file());
    if (!QDir().mkpath(user_folder_) || !file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Quellaris Tray\n"
        "Exec=quellaris-tray\n"
        "Hidden=true\n");
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
