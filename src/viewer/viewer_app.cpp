#include "viewer/viewer_app.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

#include "logfile/log_folder.h"
#include "viewer/background_load.h"
#include "viewer/log_chart.h"
#include "viewer/view_export.h"
#include "viewer/viewer_window.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

std::optional<ExportFailure> run_export(const ViewerOptions& options) {
    if (options.export_as) {
        const auto to_msecs = [](const std::optional<double>& secs) {
            return secs ? std::optional<qint64>(qRound64(*secs * 1000)) : std::nullopt;
        };
        const auto failure = write_air_quality_export(
            {options.log_path, options.export_path, *options.export_as, options.series,
             to_msecs(options.from), to_msecs(options.to)});
        if (failure) return ExportFailure{failure->message, failure->exit_status};
        return std::nullopt;
    }
    if (!export_format_for(options.export_path)) {
        return ExportFailure{QStringLiteral("%1: unknown export format (use .png, .svg or .csv)")
                                 .arg(QDir::toNativeSeparators(options.export_path)),
                             2};
    }
    LoadedLog loaded = load_log(options.log_path, {}, nullptr);
    if (loaded.error) return ExportFailure{*loaded.error, 2};

    LogChart chart;
    chart.resize(EXPORT_SIZE);
    chart.set_columns(&loaded.columns);
    if (options.from || options.to) {
        const QCPRange whole = chart.time_range();
        chart.show_range(options.from.value_or(whole.lower), options.to.value_or(whole.upper));
    }
    if (auto error = export_view(chart, loaded.columns, options.export_path, EXPORT_SIZE)) {
        return ExportFailure{*error, 1};
    }
    return std::nullopt;
}

namespace {

void name_application(const QString& version) {
    QCoreApplication::setApplicationName(QStringLiteral("quellaris-viewer"));
    QCoreApplication::setApplicationVersion(version);
    QCoreApplication::setOrganizationName(QStringLiteral("Quellaris"));
}

// The export prints one line at most: the platform's own notes (no runtime folder, no display)
// are not for its user.
void drop_qt_messages(QtMsgType, const QMessageLogContext&, const QString&) {}

int run_window(const ViewerOptions& options) {
    ViewerWindow window;
    window.show();
    QString path = options.log_path;
    if (path.isEmpty()) {
        if (const std::optional<LogFileEntry> newest = most_recent_log_in(desktop_folder())) {
            path = newest->path;
        }
    }
    if (path.isEmpty()) {
        window.show_message(
            QCoreApplication::translate("viewer",
                                        "No pm_log_*.txt in %1. Open a log with File ▸ Open or "
                                        "drop one onto this window.")
                .arg(QDir::toNativeSeparators(desktop_folder())));
    } else {
        window.open_log(path);
    }
    return QApplication::exec();
}

}  // namespace

int viewer_main(int argc, char** argv, const QString& version) {
    // The command line is read before the window system is asked for, so --help, --version, a
    // mistake and an export all work without a display.
    CommandLineOutcome command;
    {
        QCoreApplication probe(argc, argv);
        name_application(version);
        command = parse_viewer_command_line(QCoreApplication::arguments());
    }
    if (!command.options) {
        if (command.exit_status == 0) {
            print(stdout, command.text);
        } else {
            print(stderr, QStringLiteral("quellaris-viewer: %1\n").arg(command.text));
        }
        return command.exit_status;
    }
    const ViewerOptions& options = *command.options;
    if (options.export_path.isEmpty()) {
        QApplication app(argc, argv);
        name_application(version);
        return run_window(options);
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(drop_qt_messages);
    QApplication app(argc, argv);
    name_application(version);
    const std::optional<ExportFailure> failure = run_export(options);
    if (!failure) return 0;
    print(stderr, QStringLiteral("quellaris-viewer: %1\n").arg(failure->message));
    return failure->exit_status;
}
