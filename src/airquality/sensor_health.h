#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <span>

#include "logfile/log_reader.h"
#include "logfile/log_rollups.h"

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
    qint64 end_msecs;    // the last row with it; for a gap the row after it
    qint64 rows;         // rows with the finding; 0 for a gap
    bool operator==(const HealthEpisode&) const = default;
};

// "PM1.0 > PM2.5 or PM2.5 > PM10", … for the summary and the report.
QString health_finding_name(HealthFinding kind);
// "size_order", "unchanged", "gap", "missing" as the report keys them.
QString health_finding_key(HealthFinding kind);

// Fed the rows in time order; a row that runs back in time (a clock set back) starts afresh.
// A file read in parts gives one tracker per part, joined in order afterwards.
class SensorHealthTracker {
public:
    void add(const LogRecord& row);
    // Takes in the tracker of the rows that directly follow this one's.
    void join(const SensorHealthTracker& next);

    // Ended episodes, then the ones still going on.
    QList<HealthEpisode> episodes() const;
    // The spacing of the rows seen, which also gives the recording interval Δ.
    const SpacingEstimate& spacing() const { return spacing_; }
    // Drops episodes that ended before `msecs`, for a tracker that runs for months.
    void forget_before(qint64 msecs);

    QByteArray save() const;
    bool restore(QByteArrayView saved);

private:
    // A run of rows with the same six values.
    struct Run {
        std::array<double, 6> values{};
        qint64 first_msecs = 0;
        qint64 last_msecs = 0;
        qint64 rows = 0;  // 0: no run
    };

    // Gaps are judged by the recording interval, known after a few spacings: the first ones
    // wait for it. False when the spacing is a gap.
    static constexpr qint64 SPACINGS_BEFORE_GAPS = 8;
    bool check_spacing(qint64 previous_msecs, qint64 msecs);
    void resolve_early_spacings();

    void extend(HealthFinding kind, qint64 row_msecs);
    // Called for every row: most rows have nothing open to close.
    void close(HealthFinding kind) {
        if (open_[static_cast<int>(kind)]) close_open(kind);
    }
    void close_open(HealthFinding kind);
    void close_all();
    void end_run();
    void update_unchanged() {
        if (run_.rows > 0 && run_.last_msecs - run_.first_msecs >= UNCHANGED_MSECS) {
            open_[static_cast<int>(HealthFinding::Unchanged)] = HealthEpisode{
                HealthFinding::Unchanged, run_.first_msecs, run_.last_msecs, run_.rows};
        }
    }
    // Takes the episode of `kind` that began with this tracker's first row out of its lists.
    std::optional<HealthEpisode> take_leading(HealthFinding kind);

    SpacingEstimate spacing_;
    QList<std::pair<qint64, qint64>> early_spacings_;  // rows' times, before the interval is known
    // Where the first gap among them began: what began before it does not run on into a part
    // joined in front.
    std::optional<qint64> first_early_gap_msecs_;
    QList<HealthEpisode> ended_;
    std::array<std::optional<HealthEpisode>, HEALTH_FINDING_COUNT> open_;
    std::optional<qint64> first_msecs_;
    std::optional<qint64> previous_msecs_;
    Run run_;
    Run leading_run_;  // the run that began with the first row, as far as it went
    bool run_is_leading_ = false;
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
