#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "colocation/correction_profile.h"
#include "live_recording/recording_watcher.h"
#include "tray/autostart.h"
#include "tray/live_alerts.h"
#include "tray/notifier.h"
#include "tray/tray_icon_image.h"
#include "tray/tray_settings.h"

// The tray indicator: follows the recording, keeps the icon, tooltip and menu up to date, and
// hands what to tell to the notifier. Where no tray exists it runs with notifications only.
class TrayApp : public QObject {
    Q_OBJECT
public:
    using LinePrinter = std::function<void(const QString&)>;
    using Clock = std::function<qint64()>;

    struct Setup {
        QString folder;  // exactly one of folder and file
        QString file;
        TraySettings settings;
        QString settings_path;
        std::optional<CorrectionProfile> correction;
        QString autostart_folder;
    };

    TrayApp(Setup setup, Notifier& notifier, LinePrinter print_line, Clock clock,
            QObject* parent = nullptr);

    void start();
    // The menu's lines as a notification: what a second start asks for.
    void show_status();
    // How often the icon was painted, for the benchmark.
    int icon_paints() const { return icon_paints_; }

private:
    void build_menu();
    void tell(const QList<Alert>& alerts);
    void refresh();
    void save_settings();
    void open_viewer();
    QStringList lines() const;

    Setup setup_;
    Notifier& notifier_;
    LinePrinter print_line_;
    Clock clock_;
    RecordingWatcher watcher_;
    LiveAlerts live_;
    Autostart autostart_;
    QTimer tick_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> menu_;
    QList<QAction*> line_actions_;
    std::optional<TrayIconState> shown_icon_;
    QString shown_tooltip_;
    int icon_paints_ = 0;
};
