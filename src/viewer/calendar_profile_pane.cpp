#include "viewer/calendar_profile_pane.h"

#include <QComboBox>
#include <limits>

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
    if (!refresh_timer_.isActive()) refresh_timer_.start();
}

void CalendarProfilePane::view_changed(double from_secs, double to_secs) {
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
            offset_secs_);
    }
    if (episodes_stale_) refresh_episodes();
}

void CalendarProfilePane::refresh_episodes() {
    episodes_stale_ = false;
    if (history_ == nullptr) return;
    episodes_->set_episodes(history_episodes(*history_, figures_->series(), episodes_->threshold(),
                                             offset_secs_, std::numeric_limits<qint64>::min(),
                                             std::numeric_limits<qint64>::max()));
}
