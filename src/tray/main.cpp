#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "common/command_line_output.h"
#include "i18n/translations.h"
#include "tray/dbus_notifier.h"
#include "tray/single_instance.h"
#include "tray/tray_app.h"
#include "tray/tray_options.h"

namespace {

int refuse(const QString& message) { return ::refuse("quellaris-tray", message); }

}  // namespace

int main(int argc, char** argv) {
    // The command line is read before the window system is asked for: a mistake is told in one
    // line, with nothing a display or platform may add, in the user's language.
    TrayCommand command;
    std::optional<CorrectionProfile> correction;
    {
        QCoreApplication probe(argc, argv);
        install_translations(probe);
        command = parse_tray_arguments(QCoreApplication::arguments());
        if (const auto* error = std::get_if<TrayUsageError>(&command)) {
            return refuse(error->message);
        }
        if (const auto* shown = std::get_if<TrayShownText>(&command)) {
            std::fputs(shown->text.toLocal8Bit().constData(), stdout);
            return 0;
        }
        const TrayOptions& options = std::get<TrayOptions>(command);
        if (!options.correction_file.isEmpty()) {
            auto loaded = load_correction(options.correction_file);
            if (const auto* error = std::get_if<QString>(&loaded)) return refuse(*error);
            correction = std::get<CorrectionProfile>(loaded);
        }
    }
    const TrayOptions& options = std::get<TrayOptions>(command);

    QApplication application(argc, argv);
    install_translations(application);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("quellaris-tray"));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELLARIS_DESKTOP_ID));

    TrayApp::Setup setup;
    setup.settings_path = tray_settings_path();
    setup.settings = load_tray_settings(setup.settings_path);
    setup.autostart_folder = Autostart::default_user_folder();
    const auto out = [](const QString& line) { print_line(stdout, line); };

    if (!options.watched.isEmpty()) {
        if (QFileInfo(options.watched).isFile()) {
            setup.file = options.watched;
        } else {
            setup.folder = options.watched;
            setup.settings.folder = QDir(options.watched).absolutePath();
        }
    } else {
        setup.folder = setup.settings.folder.isEmpty()
                           ? QDir::home().filePath(QStringLiteral("Desktop"))
                           : setup.settings.folder;
    }
    if (correction) {
        setup.correction = correction;
        setup.settings.correction_file = QFileInfo(options.correction_file).absoluteFilePath();
    } else if (!setup.settings.correction_file.isEmpty()) {
        auto loaded = load_correction(setup.settings.correction_file);
        if (const auto* error = std::get_if<QString>(&loaded)) {
            out(*error);
        } else {
            setup.correction = std::get<CorrectionProfile>(loaded);
        }
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    TrayApp* app = nullptr;
    TrayBusObject bus_object([&app] {
        if (app) app->show_status();
    });
    switch (claim_single_instance(bus, &bus_object)) {
        case InstanceRole::Second:
            return 0;
        case InstanceRole::NoBus:
            out(QApplication::translate("TrayApp",
                                        "No session bus: neither notifications nor a second "
                                        "start can reach this tray."));
            break;
        case InstanceRole::First:
            break;
    }
    save_tray_settings(setup.settings, setup.settings_path);

    DBusNotifier notifier(bus, QStringLiteral(QUELLARIS_DESKTOP_ID), out);
    TrayApp tray(std::move(setup), notifier, out,
                 [] { return QDateTime::currentMSecsSinceEpoch(); });
    app = &tray;
    tray.start();
    return application.exec();
}
