#pragma once

#include <QString>
#include <optional>

#include "viewer/viewer_command_line.h"

// Writes the export that `options` asks for. nullopt on success; otherwise the one line to
// print and the exit status: 2 for a log that cannot be read or a bad request, 1 when the output
// file cannot be written.
struct ExportFailure {
    QString message;
    int exit_status;
};
std::optional<ExportFailure> run_export(const ViewerOptions& options);

class HistoryModel;
// Reads a log or a folder into `model` for an export, as the window would.
std::optional<ExportFailure> load_for_export(HistoryModel& model, const QString& path);
// The comparison with a reference (--as colocation or pairs) of the history in `model`.
std::optional<ExportFailure> run_colocation_export(const ViewerOptions& options,
                                                   const HistoryModel& model);

// The program: reads its command line, then prints help or version, exports, or opens the
// window. Returns the exit status.
int viewer_main(int argc, char** argv, const QString& version);
