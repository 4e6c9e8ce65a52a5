#pragma once

#include <QString>
#include <optional>

#include "airquality/series_choice.h"
#include "colocation/correction_profile.h"
#include "patterns/episodes.h"

class History;

// The air-quality exports: hourly or daily figures as CSV, or the report as JSON, from the
// rollups of a history (its first lane), as the window holds it; the profiles and episodes as
// CSV, and the one-page report as PDF.
enum class AirQualityExport { Hourly, Daily, Report, Profile, Weekly, Episodes, Pdf };

// "hourly", "daily", "report", "profile", "weekly", "episodes", "pdf"; nullopt for anything else.
std::optional<AirQualityExport> air_quality_export_from_name(const QString& name);

struct AirQualityExportRequest {
    QString out_path;
    AirQualityExport kind = AirQualityExport::Hourly;
    SeriesSet set = SeriesSet::Atm;
    std::optional<qint64> from_msecs;              // empty: from the history's first row
    std::optional<qint64> to_msecs;                // empty: to its last
    double threshold = DEFAULT_EPISODE_THRESHOLD;  // for the episodes, PM2.5 µg/m³
    // Set: the hourly means are corrected with it, and every figure follows from them.
    std::optional<CorrectionProfile> correction;
    QString title;  // the place the PDF names; empty: the name of the recordings' folder
};

// Writes the export, replacing the file only once it is whole. nullopt on success; otherwise
// why not, in one line starting with the path (the old file then stays as it was).
std::optional<QString> write_air_quality_export(const AirQualityExportRequest& request,
                                                const History& history, qint64 offset_secs);
