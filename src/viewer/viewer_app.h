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

// The program: reads its command line, then prints help or version, exports, or opens the
// window. Returns the exit status.
int viewer_main(int argc, char** argv, const QString& version);
