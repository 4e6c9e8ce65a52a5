#pragma once

#include <QString>
#include <optional>

#include "tray/alert_rules.h"
#include "tray/alert_text.h"

// The menu's choices and the followed folder, kept in ~/.config/quellaris/tray.conf.
struct TraySettings {
    AlertSettings alerts;
    SensorPlace place = SensorPlace::Indoors;
    QString folder;           // empty: ~/Desktop
    QString correction_file;  // empty: none
};

// The file's path under the user's configuration folder (XDG_CONFIG_HOME).
QString tray_settings_path();
TraySettings load_tray_settings(const QString& path);
// Written whole: QSettings replaces the file only once the new content is complete.
void save_tray_settings(const TraySettings& settings, const QString& path);
