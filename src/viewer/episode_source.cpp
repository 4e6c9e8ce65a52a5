#include "viewer/episode_source.h"

#include <algorithm>
#include <limits>

#include "viewer/history.h"

std::vector<Episode> history_episodes(const History& history, SeriesSet set, double threshold,
                                      qint64 offset_secs, qint64 from_msecs, qint64 to_msecs,
                                      const std::optional<CorrectionProfile>& correction) {
    const int column = pollutant_column(set, Pollutant::Pm2_5);
    EpisodeCorrection correct;
    if (correction) {
        correct = [profile = *correction, column](double value) {
            return corrected_column(profile, column, value);
        };
    }
    EpisodeFinder finder(column, threshold, offset_secs, std::move(correct));
    qint64 rows_until = std::numeric_limits<qint64>::min();
    for (const auto& recording : history.recordings()) {
        if (recording->lane != 0 || !recording->has_rows()) continue;
        const qint64 interval = history.value_interval_msecs(*recording);
        rows_until = std::max(rows_until, recording->rollups.last_msecs + interval);
        const RollupLevel& minutes = recording->rollups.level(RollupResolution::Minute);
        const auto [first, last] = minutes.overlapping(from_msecs, to_msecs);
        for (std::size_t i = first; i < last; ++i) {
            if (minutes.buckets[i].start_msecs >= from_msecs) {
                finder.add(minutes.buckets[i], interval);
            }
        }
    }
    return finder.finish(rows_until);
}

std::vector<Episode> largest_episodes(std::vector<Episode> episodes, std::size_t count) {
    if (episodes.size() > count) {
        std::stable_sort(episodes.begin(), episodes.end(), [](const Episode& a, const Episode& b) {
            return a.exposure > b.exposure;
        });
        episodes.resize(count);
        std::sort(episodes.begin(), episodes.end(),
                  [](const Episode& a, const Episode& b) { return a.start_msecs < b.start_msecs; });
    }
    return episodes;
}
