#pragma once

#include <QObject>
#include <QTimer>

#include "viewer/air_quality_view.h"

class AirQualityPane;
class CalendarView;
class EpisodeList;
class History;
class ProfileView;

// The calendar, the profiles and the episode list, kept up to date from the air-quality pane's
// hourly means and the history's minute rollups. Each is worked out again only while it can be
// seen, and at most once a second while rows arrive.
class CalendarProfilePane : public QObject {
    Q_OBJECT
public:
    CalendarProfilePane(const History* history, const AirQualityPane* figures,
                        QObject* parent = nullptr);

    CalendarView* calendar() const { return calendar_; }
    ProfileView* profiles() const { return profiles_; }
    EpisodeList* episodes() const { return episodes_; }

    // The history or its figures changed: worked out again now; `offset_secs` is the standard
    // offset of its hours.
    void history_changed(qint64 offset_secs);
    // The range the charts show, in seconds since the epoch (the profiles follow it).
    void view_changed(double from_secs, double to_secs);
    // Works everything out now.
    void refresh();

private:
    void refresh_episodes();

    const History* history_;
    const AirQualityPane* figures_;
    CalendarView* calendar_;
    ProfileView* profiles_;
    EpisodeList* episodes_;
    qint64 offset_secs_ = 0;
    double from_secs_ = 0;
    double to_secs_ = 0;
    bool episodes_stale_ = true;
    // What the episodes were found in, to tell when only the followed recording grew.
    struct EpisodeSource {
        quint64 changes = 0;  // History::changes()
        std::size_t recordings = 0;
        qint64 first_msecs = 0;
        const void* newest = nullptr;
        SeriesSet set = SeriesSet::Atm;
        double threshold = 0;
        qint64 offset_secs = 0;
        QString note;  // the correction the values are seen with
        bool operator==(const EpisodeSource&) const = default;
    };
    EpisodeSource source_;
    qint64 searched_to_ = 0;  // the newest row when they were found
    QTimer refresh_timer_;    // the profiles follow a view being dragged at most this often
};
