#pragma once

#include <QString>

// Starting at login as the XDG autostart rules have it: the package installs the entry in
// /etc/xdg/autostart; a user's copy with Hidden=true in ~/.config/autostart switches it off.
class Autostart {
public:
    // `user_folder`: ~/.config/autostart (XDG_CONFIG_HOME).
    explicit Autostart(QString user_folder);
    static QString default_user_folder();

    bool enabled() const;
    // False with `error` set when the user's copy cannot be written or removed.
    bool set_enabled(bool enabled, QString* error);

private:
    QString user_file() const;
    QString user_folder_;
};

inline constexpr char AUTOSTART_FILE_NAME[] = "org.quellaris.Tray.desktop";
