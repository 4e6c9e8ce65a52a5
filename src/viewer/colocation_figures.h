#pragma once

#include <QString>
#include <optional>
#include <span>
#include <variant>

#include "colocation/colocation_metrics.h"
#include "colocation/correction_profile.h"
#include "colocation/reference_file.h"

// A comparison with a reference, made the same way from the window and the command line.

// What the reference gave: a reference monitor's file, or this program's logs of a second sensor.
struct ReferenceSide {
    ReferenceData data;
    SideMeans means;
    bool two_sensors = false;
};

// Whether `path` is this program's logs (a folder, or a pm_log_ file) rather than a reference file.
bool is_sensor_logs(const QString& path);

// A reference file read, or why not in one line that starts with the path.
std::variant<ReferenceSide, QString> read_reference_side(const QString& path,
                                                         const ReferenceOptions& options,
                                                         qint64 offset_secs);

// A second sensor's hourly means (those every figure of it is made from) as the reference.
ReferenceSide sensor_side(const QString& name, std::span<const HourlyMeans> hours, SeriesSet set,
                          qint64 offset_secs);

// Everything the co-location pane shows.
struct ColocationFigures {
    ReferenceData reference;
    SideMeans sensor;
    SideMeans reference_means;
    Colocation colocation;
    SeriesSet series = SeriesSet::Atm;
    // The correction of the 24-hour fits; none between two sensors, where neither is the truth.
    std::optional<CorrectionProfile> learned;
    QString sensor_note;  // what the sensor's values are: uncorrected, or corrected against …
};

// Pairs the sensor's hourly means with the reference and rates them. `sensor_note` says what
// the sensor's values are.
ColocationFigures colocation_figures(ReferenceSide reference,
                                     std::span<const HourlyMeans> sensor_hours, SeriesSet set,
                                     qint64 offset_secs, const QString& sensor_note);
