#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <span>

#include "airquality/row_spacing.h"
#include "logfile/log_reader.h"

// What the rows themselves say about the sensor, kept as short episodes so months of rows leave a
// small list that any range can be summarised from.

enum class HealthFinding {
    SizeOrder,  // PM1.0 > PM2.5 or PM2.5 > PM10 within one series
    Unchanged,  // the same six values for 10 minutes or more, not all zero
    Gap,        // rows farther apart than max(3Δ, Δ + 2 s)
    Missing,    // rows with "-"
};
constexpr int HEALTH_FINDING_COUNT = 4;

constexpr qint64 UNCHANGED_MSECS = 10 * 60 * 1000;

struct HealthEpisode {
    HealthFinding kind;
    qint64 first_msecs;  // the first row with the finding; for a gap the row before it
    qint64 end_msecs;    // the last such row plus one interval; for a gap the row after it
    qint64 rows;         // rows with the finding; 0 for a gap
    bool operator==(const HealthEpisode&) const = default;
};

// "PM1.0 > PM2.5 or PM2.5 > PM10", … for the summary and the report.
QString health_finding_name(HealthFinding kind);
// "size_order", "unchanged", "gap", "missing" as the report keys them.
QString health_finding_key(HealthFinding kind);

// The gap threshold for recording interval Δ: max(3Δ, Δ + 2 s); 0 while Δ is unknown.
qint64 gap_threshold_msecs(qint64 interval_msecs);

// Fed the rows in time order; a row that runs back in time (a clock set back) starts afresh.
class SensorHealthTracker {
public:
    void add(const LogRecord& row);

    // Ended episodes, then the ones still going on.
    QList<HealthEpisode> episodes() const;
    // The spacing of the rows seen, which also gives the recording interval.
    const RowSpacing& spacing() const { return spacing_; }
    // Drops episodes that ended before `msecs`, for a tracker that runs for months.
    void forget_before(qint64 msecs);

private:
    void extend(HealthFinding kind, qint64 row_msecs, qint64 interval_msecs);
    void close(HealthFinding kind);
    void close_all();

    RowSpacing spacing_;
    QList<HealthEpisode> ended_;
    std::array<std::optional<HealthEpisode>, HEALTH_FINDING_COUNT> open_;
    std::optional<qint64> previous_msecs_;
    // The current run of unchanged values.
    std::array<double, 6> run_values_{};
    qint64 run_first_msecs_ = 0;
    qint64 run_rows_ = 0;  // 0: no run
};

// One finding over a range: episodes that overlap it, their rows, the time they cover inside it,
// and when the first of them began (clipped to the range).
struct HealthSummary {
    qint64 episodes = 0;
    qint64 rows = 0;
    qint64 total_msecs = 0;
    std::optional<qint64> first_msecs;
    bool operator==(const HealthSummary&) const = default;
};

std::array<HealthSummary, HEALTH_FINDING_COUNT> summarise_health(
    std::span<const HealthEpisode> episodes, qint64 from_msecs, qint64 to_msecs);
