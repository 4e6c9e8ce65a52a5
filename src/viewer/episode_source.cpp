#include "viewer/episode_source.h"

#include <algorithm>

#include "viewer/history.h"

std::vector<Episode> history_episodes(const History& history, SeriesSet set, double threshold,
                                      qint64 offset_secs, qint64 from_msecs, qint64 to_msecs) {
    EpisodeFinder finder(pollutant_column(set, Pollutant::Pm2_5), threshold, offset_secs);
    for (const auto& recording : history.recordings()) {
        if (recording->lane != 0 || !recording->has_rows()) continue;
        const RollupLevel& minutes = recording->rollups.level(RollupResolution::Minute);
        const auto [first, last] = minutes.overlapping(from_msecs, to_msecs);
        for (std::size_t i = first; i < last; ++i) {
            if (minutes.buckets[i].start_msecs >= from_msecs) finder.add(minutes.buckets[i]);
        }
    }
    return finder.finish();
}

std::vector<Episode> largest_episodes(std::vector<Episode> episodes, std::size_t count) {
    if (episodes.size() > count) {
        std::stable_sort(episodes.begin(), episodes.end(), [](const Episode& a, const Episode& b) {
            return a.exposure() > b.exposure();
        });
        episodes.resize(count);
        std::sort(episodes.begin(), episodes.end(),
                  [](const Episode& a, const Episode& b) { return a.start_msecs < b.start_msecs; });
    }
    return episodes;
}
