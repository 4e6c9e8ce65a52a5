#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <optional>

#include "colocation/reference_file.h"

// The command line of a comparison with a reference monitor, and of a correction.

// --as colocation (the metrics as JSON) or --as pairs (the hourly pairs as CSV).
enum class ColocationExport { Metrics, Pairs };
std::optional<ColocationExport> colocation_export_from_name(const QString& name);

struct ColocationOptions {
    QString reference_path;  // a reference file, or a folder (or file) of this program's logs
    ReferenceOptions reference;
    QString save_correction_path;  // set: the correction learned is saved here
    bool force = false;            // saved even when its fit is too short or too weak
    QString correction_path;       // set: the sensor's hourly means are corrected with this profile
};

// --reference, --ref-time, --ref-pm25, --ref-pm10, --ref-zone, --ref-stamp, --ref-min,
// --save-correction, --force, --correction.
QList<QCommandLineOption> colocation_command_line_options();

// Reads those options from a parsed command line; `comparing`: --as colocation or pairs,
// `figures`: any --as, `window`: no export (the window opens, with the co-location pane when a
// reference is named). nullopt when they make sense, otherwise the one line to print.
std::optional<QString> read_colocation_options(const QCommandLineParser& parser, bool comparing,
                                               bool figures, bool window,
                                               ColocationOptions& options);
