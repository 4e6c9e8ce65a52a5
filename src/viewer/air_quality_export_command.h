#pragma once

#include <QString>
#include <optional>

#include "airquality/series_choice.h"

// The air-quality exports of the command line: hourly or daily figures as CSV, or the report as
// JSON, read from the rollups of a recording.
enum class AirQualityExport { Hourly, Daily, Report };

// "hourly", "daily", "report"; nullopt for anything else.
std::optional<AirQualityExport> air_quality_export_from_name(const QString& name);

struct AirQualityExportRequest {
    QString log_path;
    QString out_path;
    AirQualityExport kind = AirQualityExport::Hourly;
    SeriesSet set = SeriesSet::Atm;
    std::optional<qint64> from_msecs;
    std::optional<qint64> to_msecs;
};

// What went wrong, in one line starting with the path, and the exit status: 2 for a log that
// cannot be read, 1 for an output that cannot be written (the old file then stays as it was).
struct AirQualityExportFailure {
    QString message;
    int exit_status;
};

std::optional<AirQualityExportFailure> write_air_quality_export(
    const AirQualityExportRequest& request);
