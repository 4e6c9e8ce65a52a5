#pragma once

#include <QDate>
#include <QWidget>
#include <vector>

#include "patterns/calendar_days.h"

// The calendar as a Show choice: the months of the history, painted by paint_calendar. Clicking
// a day with data asks for that day in the charts. With the keyboard, the arrows move a marked
// day (Page Up and Down by a month, Home and End to the first and last) and Enter or Space opens
// it as a click does. Screen readers read it as a table of its weeks (calendar_accessibility.h).
class CalendarView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarView(QWidget* parent = nullptr);

    void set_days(std::vector<CalendarDay> days);
    const std::vector<CalendarDay>& days() const { return days_; }
    // Where `date`'s cell is drawn now; empty when it is not.
    QRectF cell_of(const QDate& date) const;

    // The weeks, Monday first, from the first day's to the last day's: cell `index` is the
    // day index / 7 weeks and index % 7 days after the first week's Monday.
    int week_count() const;
    QDate date_of_cell(int index) const;
    // -1 for a date outside those weeks.
    int cell_of_date(const QDate& date) const;
    // Whether `date` lies from the first day to the last.
    bool in_range(const QDate& date) const;
    // The day's figures; nullptr for a day without rows.
    const CalendarDay* day_of(const QDate& date) const;

    // The day the keyboard is on: the last day at first.
    QDate current_date() const { return current_; }
    // Moves it to `date`, or the nearest day of the range.
    void set_current_date(const QDate& date);
    // As a click on the day: the charts show it, if it has rows.
    void open_day(const QDate& date);

signals:
    // The day's start and end in seconds since the epoch (local standard time).
    void day_chosen(double from_secs, double to_secs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRectF area() const;
    QDate first_monday() const;
    // Tells a screen reader which day is current, while the calendar has the focus.
    void announce_current() const;

    std::vector<CalendarDay> days_;
    QDate current_;
};
