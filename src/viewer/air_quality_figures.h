#pragma once

#include <span>
#include <vector>

#include "airquality/air_quality_report.h"
#include "airquality/hourly_means.h"
#include "airquality/sensor_health.h"
#include "viewer/history.h"

// The hourly means of a history's first lane, kept up to date from its rollups: while only the
// followed recording grows, only its last hours are read again, so following costs the same
// whatever the history's length. The sensor health episodes come from each recording's visitor.
class AirQualityFigures {
public:
    // Brings the hours up to date with `history`.
    void update(const History& history);
    void clear();

    std::span<const HourlyMeans> hours() const { return hours_; }
    // The hours that start in [from, to].
    std::span<const HourlyMeans> hours_between(qint64 from_msecs, qint64 to_msecs) const;
    const QList<HealthEpisode>& episodes() const { return episodes_; }

    // Every figure of the summary for [from, to].
    AirQualityReport report(qint64 from_msecs, qint64 to_msecs, SeriesSet set,
                            qint64 offset_secs) const;

private:
    void read_all(const History& history);

    std::vector<HourlyMeans> hours_;
    QList<HealthEpisode> episodes_;
    // What the hours were made from: a history that changed otherwise is read again whole.
    std::size_t recordings_ = 0;
    qint64 first_msecs_ = 0;
    const HistoryRecording* newest_ = nullptr;
    qint64 newest_rows_ = 0;
};
