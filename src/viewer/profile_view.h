#pragma once

#include <QWidget>
#include <vector>

#include "patterns/profiles.h"

// The profiles as a Show choice: hour of day (all days, weekdays, weekends) and day of week, for
// PM2.5 and PM10, of the range the charts show. Tab reaches it; screen readers hear it as a
// graphic whose description names the hour and the weekday each pollutant is highest at.
class ProfileView : public QWidget {
    Q_OBJECT
public:
    explicit ProfileView(QWidget* parent = nullptr);

    // From the valid hourly means of the range shown, by the clock of `zone`.
    void set_hours(std::span<const HourlyMeans> hours, SeriesSet set, const QTimeZone& zone);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<ProfileBin> all_;
    std::vector<ProfileBin> weekdays_;
    std::vector<ProfileBin> weekends_;
    std::vector<ProfileBin> week_;
};
