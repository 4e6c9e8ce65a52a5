#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "airquality/period_sums.h"
#include "airquality/recording_scan.h"

// The recordings of a folder as one timeline, held as rollups only. Recordings are kept in the
// order they start. Recordings that overlap in time (two monitors on one machine) are put on
// separate lanes, so no line ever joins rows of two of them; a lane is a timeline of recordings
// one after another. Lane 0 holds the first recording to start and every one that follows it
// without overlapping.

struct HistoryRecording {
    QString path;  // absolute
    RecordingRollups rollups;
    SensorHealthTracker health;  // of its rows
    qint64 end_offset = 0;       // where its complete lines end: following goes on here
    int lane = 0;
    bool complete = false;  // all of it was read, not only its newest part

    QString file_name() const;
    bool has_rows() const { return rollups.rows > 0; }
};

struct TimeSpan {
    qint64 first_msecs = 0;
    qint64 last_msecs = 0;
};

class History {
public:
    const std::vector<std::unique_ptr<HistoryRecording>>& recordings() const { return recordings_; }
    HistoryRecording* find(const QString& path) const;
    // Adds a recording, or replaces the one of the same path; lanes are assigned again.
    HistoryRecording& put(std::unique_ptr<HistoryRecording> recording);
    void clear() {
        recordings_.clear();
        arrange();
    }
    // After rows were added to a recording (`had_rows`: it held some before): keeps the order
    // and the lanes right.
    void recording_grew(const HistoryRecording& recording, bool had_rows);
    // Rows were added to a recording before the last interval it held (its clock was set back).
    void rows_placed_earlier() { ++changes_; }
    // Counts every change but rows added to a recording from its last interval on: what was
    // drawn or summed of the rest stays right while this stays the same.
    quint64 changes() const { return changes_; }

    int lane_count() const { return lane_count_; }
    // From the first row of any recording to the last; nullopt while there are no rows.
    std::optional<TimeSpan> span() const;
    qint64 rows() const;
    qint64 skipped_rows() const;
    // The recordings that share time with another, by file name.
    QStringList overlapping_names() const;
    // The recording being written: the one followed, once it was read; otherwise the one whose
    // name says it started last.
    const HistoryRecording* newest() const;
    void set_current(const QString& path) { current_ = path; }

    // The time each value of `recording` stands for: its own interval, or for a recording too
    // short to tell, that of the last one on its lane that has one.
    qint64 value_interval_msecs(const HistoryRecording& recording) const;

    // Hourly sums of the recordings on `lane` for the hours that start in [from, to], in time
    // order (local standard time, as the rollups are kept).
    std::vector<PeriodSums> hourly_sums(qint64 from_msecs, qint64 to_msecs, int lane = 0) const;

private:
    void arrange();

    std::vector<std::unique_ptr<HistoryRecording>> recordings_;
    int lane_count_ = 0;
    QStringList overlapping_;
    QString current_;
    quint64 changes_ = 0;
};

// Gives each recording, in the order they start, the first lane whose last recording ended
// before it starts. `spans` in start order; returns the lane of each.
std::vector<int> assign_lanes(const std::vector<TimeSpan>& spans);
