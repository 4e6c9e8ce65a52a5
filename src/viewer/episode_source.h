#pragma once

#include <optional>
#include <vector>

#include "airquality/series_choice.h"
#include "colocation/correction_profile.h"
#include "patterns/episodes.h"

class History;

// The PM2.5 episodes of a history's first lane, from its minute rollups, whose intervals start
// in [from, to]; oldest first. With a correction, of corrected values. The interval the newest
// rows end in is judged once rows reach its end.
std::vector<Episode> history_episodes(const History& history, SeriesSet set, double threshold,
                                      qint64 offset_secs, qint64 from_msecs, qint64 to_msecs,
                                      const std::optional<CorrectionProfile>& correction = {});

// The `count` largest by exposure, oldest first.
std::vector<Episode> largest_episodes(std::vector<Episode> episodes, std::size_t count);
