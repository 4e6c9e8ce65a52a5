#include "viewer/viewer_app.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <limits>

#include "colocation/correction_profile.h"
#include "i18n/translations.h"
#include "logfile/log_folder.h"
#include "logfile/log_messages.h"
#include "viewer/history_model.h"
#include "viewer/log_chart.h"
#include "viewer/view_export.h"
#include "viewer/viewer_window.h"

namespace {

QString no_recordings_message(const QString& folder) {
    return QCoreApplication::translate("viewer",
                                       "%1: no recordings (pm_log_*.txt) with rows in this folder")
        .arg(QDir::toNativeSeparators(folder));
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The rows of every recording straight from the files: a CSV of rows needs no rollups, so a
// first export reads each file once. Errors as load_for_export's.
std::optional<ExportFailure> run_csv_export(const ViewerOptions& options) {
    const QFileInfo input(options.log_path);
    if (!input.exists()) return ExportFailure{log_no_such_file_message(options.log_path), 2};
    if (input.isFile() && input.size() == 0) {
        return ExportFailure{log_empty_message(options.log_path), 2};
    }
    QStringList paths;
    if (input.isDir()) {
        for (const LogFileEntry& entry : list_log_files(options.log_path)) paths << entry.path;
    } else {
        paths << options.log_path;
    }
    const CsvFiles files = csv_sources_of_files(paths, !input.isDir());
    if (files.error) return ExportFailure{*files.error, 2};
    if (files.sources.empty()) {
        return ExportFailure{input.isDir() ? no_recordings_message(options.log_path)
                                           : log_empty_message(options.log_path),
                             2};
    }
    const qint64 from = options.from ? static_cast<qint64>(std::floor(*options.from * 1000.0))
                                     : std::numeric_limits<qint64>::min();
    const qint64 to = options.to ? static_cast<qint64>(std::ceil(*options.to * 1000.0))
                                 : std::numeric_limits<qint64>::max();
    if (auto error = export_csv(options.export_path, files.sources, from, to)) {
        return ExportFailure{*error, 1};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ExportFailure> load_for_export(HistoryModel& model, const QString& path) {
    const QFileInfo input(path);
    if (!input.exists()) return ExportFailure{log_no_such_file_message(path), 2};
    if (input.isFile() && input.size() == 0) return ExportFailure{log_empty_message(path), 2};
    // Read as the window reads it: on worker threads, from the cache where it holds.
    std::optional<QString> failure;
    QEventLoop loop;
    QObject::connect(&model, &HistoryModel::failed, &loop, [&](const QString& message) {
        if (!failure) failure = message;
        loop.quit();
    });
    QObject::connect(&model, &HistoryModel::loading_finished, &loop, &QEventLoop::quit);
    model.open(path);
    if (model.loading()) loop.exec();
    if (failure) return ExportFailure{*failure, 2};
    if (!model.history().span()) {
        return ExportFailure{
            model.is_folder() ? no_recordings_message(path) : log_empty_message(path), 2};
    }
    return std::nullopt;
}

std::optional<ExportFailure> run_export(const ViewerOptions& options) {
    if (!options.export_as && !options.colocation_as && !export_format_for(options.export_path)) {
        return ExportFailure{QCoreApplication::translate(
                                 "viewer", "%1: unknown export format (use .png, .svg or .csv)")
                                 .arg(QDir::toNativeSeparators(options.export_path)),
                             2};
    }
    if (!options.export_as && !options.colocation_as &&
        export_format_for(options.export_path) == ExportFormat::Csv) {
        return run_csv_export(options);
    }
    HistoryModel model;
    if (auto failure = load_for_export(model, options.log_path)) return failure;
    if (options.colocation_as) return run_colocation_export(options, model);

    if (options.export_as) {
        const auto to_msecs = [](const std::optional<double>& secs) {
            return secs ? std::optional<qint64>(qRound64(*secs * 1000)) : std::nullopt;
        };
        AirQualityExportRequest request;
        request.out_path = options.export_path;
        request.kind = *options.export_as;
        request.set = options.series;
        request.from_msecs = to_msecs(options.from);
        request.to_msecs = to_msecs(options.to);
        request.threshold = options.threshold;
        request.title = options.report_title;
        if (!options.colocation.correction_path.isEmpty()) {
            auto loaded = load_correction(options.colocation.correction_path);
            if (auto* error = std::get_if<QString>(&loaded)) return ExportFailure{*error, 2};
            request.correction = std::get<CorrectionProfile>(loaded);
            request.set = request.correction->series;  // the series it was learned for
        }
        const auto failure =
            write_air_quality_export(request, model.history(), model.offset_secs());
        if (failure) return ExportFailure{*failure, 1};
        return std::nullopt;
    }

    LogChart chart;
    chart.resize(EXPORT_SIZE);
    chart.set_history(&model.history());
    chart.reset_view();
    if (options.from || options.to) {
        const QCPRange whole = chart.time_range();
        chart.show_range(options.from.value_or(whole.lower), options.to.value_or(whole.upper));
    }
    if (auto error = export_view(chart, model.history(), options.export_path, EXPORT_SIZE)) {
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
    const QString path = options.log_path.isEmpty() ? desktop_folder() : options.log_path;
    if (!QFileInfo(path).exists()) {
        window.show_message(
            QCoreApplication::translate("viewer",
                                        "There is no %1. Open a log or a folder of recordings with "
                                        "File ▸ Open or drop one onto this window.")
                .arg(QDir::toNativeSeparators(path)));
    } else {
        window.open_log(path);
        window.set_report_title(options.report_title);
        if (!options.colocation.correction_path.isEmpty()) {
            window.load_correction_profile(options.colocation.correction_path);
        }
        if (!options.colocation.reference_path.isEmpty()) {
            window.compare_with_reference(options.colocation.reference_path,
                                          options.colocation.reference);
        }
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
        install_translations(probe);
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
        install_translations(app);
        return run_window(options);
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(drop_qt_messages);
    QApplication app(argc, argv);
    name_application(version);
    install_translations(app);
    const std::optional<ExportFailure> failure = run_export(options);
    if (!failure) return 0;
    print(stderr, QStringLiteral("quellaris-viewer: %1\n").arg(failure->message));
    return failure->exit_status;
}
