#pragma once

#include <QWidget>
#include <vector>

#include "patterns/calendar_days.h"

// The calendar as a Show choice: the months of the history, painted by paint_calendar. Clicking
// a day with data asks for that day in the charts.
class CalendarView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarView(QWidget* parent = nullptr);

    void set_days(std::vector<CalendarDay> days);
    const std::vector<CalendarDay>& days() const { return days_; }
    // Where `date`'s cell is drawn now; empty when it is not.
    QRectF cell_of(const QDate& date) const;

signals:
    // The day's start and end in seconds since the epoch (local standard time).
    void day_chosen(double from_secs, double to_secs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF area() const;

    std::vector<CalendarDay> days_;
};
