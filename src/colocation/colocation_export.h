#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

#include "colocation/colocation_metrics.h"
#include "colocation/correction_profile.h"

// A co-location written out: the JSON of its metrics, and its hourly pairs as CSV.

extern const char PAIRS_CSV_HEADER[];

// What a co-location's figures say in one sentence: how many days were paired, and whether that
// is enough for EPA's targets.
QString colocation_note(const Colocation& colocation);

// {"reference": {...}, "series": "atm", "period": {...}, "enough_days": ..., "results": [...],
//  "correction": {...}, "note": "..."}. `sensor_note` says what the sensor's values are
// (uncorrected, or corrected against an earlier reference).
QByteArray colocation_json(const ReferenceData& reference, const Colocation& colocation,
                           SeriesSet series, const std::optional<CorrectionProfile>& correction,
                           const QString& sensor_note);

// One line per hourly pair: hour_start,pollutant,sensor,reference (CRLF, ISO 8601 local time).
// False when `out` refused a write.
bool write_pairs_csv(QIODevice& out, const Colocation& colocation);
