#include "tray/tray_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

const QString NOTIFY_FROM = QStringLiteral("notify_from");
const QString SHORT_PEAKS = QStringLiteral("short_peaks");
const QString PLACE = QStringLiteral("sensor_stands");
const QString FOLDER = QStringLiteral("folder");
const QString CORRECTION = QStringLiteral("correction");

QString category_key(const std::optional<AqiCategory>& category) {
    if (!category) return QStringLiteral("off");
    switch (*category) {
        case AqiCategory::Moderate:
            return QStringLiteral("moderate");
        case AqiCategory::Unhealthy:
            return QStringLiteral("unhealthy");
        default:
            return QStringLiteral("sensitive");
    }
}

std::optional<AqiCategory> category_from_key(const QString& key) {
    if (key == QLatin1String("off")) return std::nullopt;
    if (key == QLatin1String("moderate")) return AqiCategory::Moderate;
    if (key == QLatin1String("unhealthy")) return AqiCategory::Unhealthy;
    return AqiCategory::UnhealthyForSensitiveGroups;
}

}  // namespace

QString tray_settings_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quellaris/tray.conf");
}

TraySettings load_tray_settings(const QString& path) {
    const QSettings file(path, QSettings::IniFormat);
    TraySettings settings;
    settings.alerts.notify_from =
        category_from_key(file.value(NOTIFY_FROM, QStringLiteral("sensitive")).toString());
    settings.alerts.short_peaks = file.value(SHORT_PEAKS, false).toBool();
    settings.place = file.value(PLACE).toString() == QLatin1String("outdoors")
                         ? SensorPlace::Outdoors
                         : SensorPlace::Indoors;
    settings.folder = file.value(FOLDER).toString();
    settings.correction_file = file.value(CORRECTION).toString();
    return settings;
}

void save_tray_settings(const TraySettings& settings, const QString& path) {
    QSettings file(path, QSettings::IniFormat);
    file.setValue(NOTIFY_FROM, category_key(settings.alerts.notify_from));
    file.setValue(SHORT_PEAKS, settings.alerts.short_peaks);
    file.setValue(PLACE, settings.place == SensorPlace::Outdoors ? QStringLiteral("outdoors")
                                                                 : QStringLiteral("indoors"));
    file.setValue(FOLDER, settings.folder);
    file.setValue(CORRECTION, settings.correction_file);
    file.sync();
}
