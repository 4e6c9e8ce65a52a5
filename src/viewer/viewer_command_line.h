#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "viewer/air_quality_export_command.h"
#include "viewer/colocation_options.h"

// What the command line asks for.
struct ViewerOptions {
    QString log_path;            // a log or a folder; empty: the Desktop folder
    QString export_path;         // set: write this file and exit, no window
    std::optional<double> from;  // seconds since the epoch
    std::optional<double> to;
    std::optional<AirQualityExport> export_as;  // set: air-quality figures, whatever OUT's ending
    SeriesSet series = SeriesSet::Atm;          // the series NowCast and AQI are made from
    double threshold = DEFAULT_EPISODE_THRESHOLD;  // µg/m³ PM2.5 for episodes
    QString report_title;  // the place the PDF report names; empty: the folder's name
    std::optional<ColocationExport> colocation_as;  // set: compared with a reference
    ColocationOptions colocation;  // --reference, --ref-…, --save-correction, --correction
};

struct CommandLineOutcome {
    std::optional<ViewerOptions> options;
    // When options is empty: what to print, and the exit status (0 for --help and --version).
    QString text;
    int exit_status = 0;
};

// Parses `arguments` (the program name first). Needs the application object for --help's
// program name and --version's number.
CommandLineOutcome parse_viewer_command_line(const QStringList& arguments);

// "2026-12-16T08:30:00", "2026-12-16 08:30", "2026-12-16" in local time; nullopt otherwise.
std::optional<double> parse_time_argument(const QString& text);
