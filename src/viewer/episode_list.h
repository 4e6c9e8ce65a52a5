#pragma once

#include <QWidget>
#include <vector>

#include "patterns/episodes.h"

class QDoubleSpinBox;
class QLabel;
class QTreeWidget;

// The episodes beside the charts, newest first, with the threshold they are found with.
// Clicking one asks for its time in the charts.
class EpisodeList : public QWidget {
    Q_OBJECT
public:
    explicit EpisodeList(QWidget* parent = nullptr);

    double threshold() const;
    void set_episodes(std::vector<Episode> episodes);
    // What the values are: uncorrected, or corrected against ….
    void set_note(const QString& note);
    QString note() const;
    const std::vector<Episode>& episodes() const { return episodes_; }
    QTreeWidget* table() const { return table_; }

signals:
    void threshold_changed(double threshold);
    // The episode's time with a little before and after, in seconds since the epoch.
    void episode_chosen(double from_secs, double to_secs);

private:
    void fit_columns();

    QDoubleSpinBox* threshold_;
    QTreeWidget* table_;
    QLabel* note_;
    std::vector<Episode> episodes_;  // oldest first
};
