#include "viewer/history.h"

#include <QFileInfo>
#include <algorithm>

QString HistoryRecording::file_name() const { return QFileInfo(path).fileName(); }

std::vector<int> assign_lanes(const std::vector<TimeSpan>& spans) {
    std::vector<int> lanes;
    std::vector<qint64> lane_ends;
    for (const TimeSpan& span : spans) {
        int lane = 0;
        while (lane < static_cast<int>(lane_ends.size()) && lane_ends[lane] >= span.first_msecs) {
            ++lane;
        }
        if (lane == static_cast<int>(lane_ends.size())) lane_ends.push_back(span.last_msecs);
        lane_ends[lane] = std::max(lane_ends[lane], span.last_msecs);
        lanes.push_back(lane);
    }
    return lanes;
}

HistoryRecording* History::find(const QString& path) const {
    for (const auto& recording : recordings_) {
        if (recording->path == path) return recording.get();
    }
    return nullptr;
}

HistoryRecording& History::put(std::unique_ptr<HistoryRecording> recording) {
    HistoryRecording* kept = recording.get();
    const auto same = std::find_if(recordings_.begin(), recordings_.end(),
                                   [&](const auto& r) { return r->path == recording->path; });
    if (same != recordings_.end()) {
        *same = std::move(recording);
    } else {
        recordings_.push_back(std::move(recording));
    }
    arrange();
    return *kept;
}

void History::recording_grew(const HistoryRecording& recording, bool had_rows) {
    if (!had_rows) {
        arrange();
        return;
    }
    // Recordings are in start order: only those that start before this one's new end can now
    // overlap it, and they come right after it.
    auto at = std::find_if(recordings_.begin(), recordings_.end(),
                           [&](const auto& r) { return r.get() == &recording; });
    for (auto next = at == recordings_.end() ? at : std::next(at); next != recordings_.end();
         ++next) {
        if (!(*next)->has_rows() || (*next)->rollups.first_msecs > recording.rollups.last_msecs) {
            return;
        }
        if ((*next)->lane == recording.lane) {
            arrange();
            return;
        }
    }
}

void History::arrange() {
    ++changes_;
    // Recordings without rows yet sort by name (which holds their start) after the rest.
    std::stable_sort(recordings_.begin(), recordings_.end(), [](const auto& a, const auto& b) {
        if (a->has_rows() != b->has_rows()) return a->has_rows();
        if (!a->has_rows()) return a->path < b->path;
        return a->rollups.first_msecs < b->rollups.first_msecs;
    });
    std::vector<TimeSpan> spans;
    for (const auto& recording : recordings_) {
        if (!recording->has_rows()) break;
        spans.push_back({recording->rollups.first_msecs, recording->rollups.last_msecs});
    }
    const std::vector<int> lanes = assign_lanes(spans);
    lane_count_ = lanes.empty() ? 0 : *std::max_element(lanes.begin(), lanes.end()) + 1;
    for (std::size_t i = 0; i < recordings_.size(); ++i) {
        recordings_[i]->lane = i < lanes.size() ? lanes[i] : 0;
    }
    // In start order, a recording overlaps those that start before it ends.
    std::vector<bool> overlapping(spans.size(), false);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        for (std::size_t j = i + 1; j < spans.size() && spans[j].first_msecs <= spans[i].last_msecs;
             ++j) {
            overlapping[i] = overlapping[j] = true;
        }
    }
    overlapping_.clear();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (overlapping[i]) overlapping_ << recordings_[i]->file_name();
    }
}

std::optional<TimeSpan> History::span() const {
    std::optional<TimeSpan> span;
    for (const auto& recording : recordings_) {
        if (!recording->has_rows()) continue;
        if (!span) {
            span = TimeSpan{recording->rollups.first_msecs, recording->rollups.last_msecs};
            continue;
        }
        span->first_msecs = std::min(span->first_msecs, recording->rollups.first_msecs);
        span->last_msecs = std::max(span->last_msecs, recording->rollups.last_msecs);
    }
    return span;
}

qint64 History::rows() const {
    qint64 rows = 0;
    for (const auto& recording : recordings_) rows += recording->rollups.rows;
    return rows;
}

qint64 History::skipped_rows() const {
    qint64 skipped = 0;
    for (const auto& recording : recordings_) skipped += recording->rollups.skipped_rows;
    return skipped;
}

QStringList History::overlapping_names() const { return overlapping_; }

const HistoryRecording* History::newest() const {
    if (const HistoryRecording* current = find(current_)) return current;
    const HistoryRecording* newest = nullptr;
    for (const auto& recording : recordings_) {
        if (newest == nullptr || recording->file_name() > newest->file_name()) {
            newest = recording.get();
        }
    }
    return newest;
}

qint64 History::value_interval_msecs(const HistoryRecording& recording) const {
    const qint64 own = recording.rollups.spacing.interval_msecs();
    if (own > 0) return own;
    qint64 known = 0;
    for (const auto& other : recordings_) {
        const qint64 interval = other->rollups.spacing.interval_msecs();
        if (other->lane == recording.lane && interval > 0) known = interval;
    }
    return known;
}

std::vector<PeriodSums> History::hourly_sums(qint64 from_msecs, qint64 to_msecs, int lane) const {
    std::vector<PeriodSums> hours;
    for (const auto& recording : recordings_) {
        if (recording->lane != lane || !recording->has_rows()) continue;
        const RollupLevel& level = recording->rollups.level(RollupResolution::Hour);
        auto [first, last] = level.overlapping(from_msecs, to_msecs);
        for (std::size_t i = first; i < last; ++i) {
            const RollupBucket& bucket = level.buckets[i];
            if (bucket.start_msecs < from_msecs) continue;
            const PeriodSums sums = period_sums_of(bucket, value_interval_msecs(*recording));
            // Recordings on one lane do not overlap, but one may end and the next start within
            // the same hour.
            if (!hours.empty() && hours.back().start_msecs == sums.start_msecs) {
                hours.back().merge(sums);
            } else {
                hours.push_back(sums);
            }
        }
    }
    return hours;
}
