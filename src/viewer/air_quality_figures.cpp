#include "viewer/air_quality_figures.h"

#include <algorithm>
#include <limits>

#include "airquality/sensor_health_visitor.h"

namespace {

// The recording interval of a history: that of its newest recording with rows. Recordings of
// one monitor share it; the hourly coverage is only as good as this.
qint64 interval_of(const History& history) {
    for (auto it = history.recordings().rbegin(); it != history.recordings().rend(); ++it) {
        if ((*it)->has_rows() && (*it)->lane == 0) return (*it)->rollups.spacing.interval_msecs();
    }
    return 0;
}

std::vector<HourlyMeans> means_of(const std::vector<PeriodSums>& sums, qint64 interval_msecs) {
    std::vector<HourlyMeans> hours;
    hours.reserve(sums.size());
    for (const PeriodSums& hour : sums) hours.push_back(hourly_means(hour, interval_msecs));
    return hours;
}

QList<HealthEpisode> episodes_of(const History& history) {
    QList<HealthEpisode> episodes;
    for (const auto& recording : history.recordings()) {
        const auto* visitor = dynamic_cast<const SensorHealthVisitor*>(recording->visitor.get());
        if (recording->lane == 0 && visitor != nullptr) {
            episodes.append(visitor->tracker().episodes());
        }
    }
    return episodes;
}

}  // namespace

void AirQualityFigures::clear() { *this = AirQualityFigures(); }

void AirQualityFigures::read_all(const History& history) {
    hours_ = means_of(
        history.hourly_sums(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()),
        interval_of(history));
    episodes_ = episodes_of(history);
}

void AirQualityFigures::update(const History& history) {
    const std::optional<TimeSpan> span = history.span();
    const HistoryRecording* newest = history.newest();
    const bool only_newest_grew = span && !hours_.empty() &&
                                  history.recordings().size() == recordings_ &&
                                  span->first_msecs == first_msecs_ && newest == newest_;
    if (only_newest_grew) {
        // The last hour held may have grown; later ones are new.
        const qint64 from = hours_.back().start_msecs;
        hours_.pop_back();
        for (HourlyMeans& hour :
             means_of(history.hourly_sums(from, std::numeric_limits<qint64>::max()),
                      interval_of(history))) {
            hours_.push_back(hour);
        }
        if (newest != nullptr && newest->rollups.rows != newest_rows_) {
            episodes_ = episodes_of(history);
        }
    } else {
        read_all(history);
    }
    recordings_ = history.recordings().size();
    first_msecs_ = span ? span->first_msecs : 0;
    newest_ = newest;
    newest_rows_ = newest != nullptr ? newest->rollups.rows : 0;
}

std::span<const HourlyMeans> AirQualityFigures::hours_between(qint64 from_msecs,
                                                              qint64 to_msecs) const {
    const auto first =
        std::lower_bound(hours_.begin(), hours_.end(), from_msecs,
                         [](const HourlyMeans& hour, qint64 at) { return hour.start_msecs < at; });
    const auto last =
        std::upper_bound(first, hours_.end(), to_msecs,
                         [](qint64 at, const HourlyMeans& hour) { return at < hour.start_msecs; });
    return {first, last};
}

AirQualityReport AirQualityFigures::report(qint64 from_msecs, qint64 to_msecs, SeriesSet set,
                                           qint64 offset_secs) const {
    const qint64 first_hour = standard_period_start(from_msecs, MSECS_PER_HOUR, offset_secs);
    return make_air_quality_report(hours_between(first_hour, to_msecs), episodes_, set, from_msecs,
                                   to_msecs, offset_secs);
}
