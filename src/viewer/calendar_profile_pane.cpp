#include "viewer/calendar_profile_pane.h"

#include <QComboBox>
#include <QTimeZone>
#include <limits>

#include "airquality/period_sums.h"
#include "viewer/air_quality_pane.h"
#include "viewer/calendar_view.h"
#include "viewer/episode_list.h"
#include "viewer/episode_source.h"
#include "viewer/history.h"
#include "viewer/profile_view.h"

namespace {
constexpr int REFRESH_MS = 1000;
}

CalendarProfilePane::CalendarProfilePane(const History* history, const AirQualityPane* figures,
                                         QObject* parent)
    : QObject(parent),
      history_(history),
      figures_(figures),
      calendar_(new CalendarView),
      profiles_(new ProfileView),
      episodes_(new EpisodeList) {
    refresh_timer_.setSingleShot(true);
    refresh_timer_.setInterval(REFRESH_MS);
    connect(&refresh_timer_, &QTimer::timeout, this, &CalendarProfilePane::refresh);
    connect(figures_, &AirQualityPane::mode_changed, this, &CalendarProfilePane::refresh);
    connect(figures_->series_choice(), &QComboBox::currentIndexChanged, this, [this] {
        episodes_stale_ = true;
        refresh();
    });
    connect(episodes_, &EpisodeList::threshold_changed, this, [this] {
        episodes_stale_ = true;
        refresh_episodes();
    });
}

void CalendarProfilePane::history_changed(qint64 offset_secs) {
    offset_secs_ = offset_secs;
    episodes_stale_ = true;
    refresh();
}

void CalendarProfilePane::view_changed(double from_secs, double to_secs) {
    if (from_secs == from_secs_ && to_secs == to_secs_) return;
    from_secs_ = from_secs;
    to_secs_ = to_secs;
    if (figures_->mode() == ShowMode::Profiles && !refresh_timer_.isActive()) {
        refresh_timer_.start();
    }
}

void CalendarProfilePane::refresh() {
    refresh_timer_.stop();
    const AirQualityFigures& figures = figures_->figures();
    const SeriesSet set = figures_->series();
    if (figures_->mode() == ShowMode::Calendar) {
        calendar_->set_days(calendar_days(figures.days(), set, offset_secs_));
    } else if (figures_->mode() == ShowMode::Profiles) {
        profiles_->set_hours(
            figures.hours_between(qRound64(from_secs_ * 1000), qRound64(to_secs_ * 1000)), set,
            QTimeZone::systemTimeZone());
    }
    if (episodes_stale_) refresh_episodes();
}

void CalendarProfilePane::refresh_episodes() {
    episodes_stale_ = false;
    if (history_ == nullptr) return;
    const std::optional<TimeSpan> span = history_->span();
    const AirQualityFigures& figures = figures_->figures();
    const EpisodeSource source{history_->changes(),
                               history_->recordings().size(),
                               span ? span->first_msecs : 0,
                               history_->newest(),
                               figures_->series(),
                               episodes_->threshold(),
                               offset_secs_,
                               figures.shown_note()};
    std::vector<Episode> episodes;
    qint64 from = std::numeric_limits<qint64>::min();
    if (source == source_ && span) {
        // Only the followed recording grew: the episodes that end 30 minutes or more before the
        // last hour read cannot change, nor join a later one; the rest are found again.
        episodes = episodes_->episodes();
        from = standard_period_start(searched_to_ - MSECS_PER_HOUR, EPISODE_INTERVAL_MSECS,
                                     offset_secs_);
        if (!episodes.empty() && episodes.back().end_msecs + EPISODE_JOIN_MSECS > from) {
            from = std::min(from, episodes.back().start_msecs);
        }
        while (!episodes.empty() && episodes.back().start_msecs >= from) episodes.pop_back();
    }
    for (const Episode& episode :
         history_episodes(*history_, source.set, source.threshold, offset_secs_, from,
                          std::numeric_limits<qint64>::max(), figures.correction())) {
        episodes.push_back(episode);
    }
    source_ = source;
    searched_to_ = span ? span->last_msecs : 0;
    episodes_->set_episodes(std::move(episodes));
    episodes_->set_note(source.note);
}
