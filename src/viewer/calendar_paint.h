#pragma once

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "patterns/calendar_days.h"

// The calendar of a history: one small month grid per month, Monday first, each day with its
// number, filled with the EPA colour of its daily PM2.5 mean's AQI category with the mean and the
// category written in it (the category's short form where its name does not fit); a day that is
// not valid is grey and says how many valid hours it has; a day of the range without rows is an
// empty dashed box. Below the months, a legend: each category's colour, name and short form with
// its count of days, and the counts of days not valid and without rows. The same painting serves
// the window and the PDF report, so both show one picture.

// One entry of the legend: how a day looks, and what it is with its count of days.
struct LegendItem {
    QBrush fill;
    QPen outline;
    QString text;  // "Moderate (Mod) 24", "no rows 2"
};
// The legend's two lines: the AQI categories; the days not valid and those without rows.
std::array<std::vector<LegendItem>, 2> calendar_legend(std::span<const CalendarDay> days);

// EPA's colour of an AQI category.
QColor aqi_category_colour(AqiCategory category);

// Paints the months from the first day's to the last day's, and the legend, into `area`. `days`
// in date order, those without rows absent.
void paint_calendar(QPainter& painter, const QRectF& area, std::span<const CalendarDay> days);

// The date whose cell holds `point`, as paint_calendar lays the cells out; nullopt between cells.
std::optional<QDate> calendar_date_at(const QRectF& area, std::span<const CalendarDay> days,
                                      const QPointF& point);
// Where paint_calendar draws `date`'s cell; nullopt for a date outside the months shown.
std::optional<QRectF> calendar_cell(const QRectF& area, std::span<const CalendarDay> days,
                                    const QDate& date);
