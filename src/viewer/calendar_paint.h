#pragma once

#include <QColor>
#include <QDate>
#include <QPainter>
#include <QRectF>
#include <optional>
#include <span>

#include "patterns/calendar_days.h"

// The calendar of a history: one small month grid per month, Monday first, each day filled with
// the EPA colour of its daily PM2.5 mean's AQI category with the mean written in it; a day that is
// not valid is grey and says how many valid hours it has. The same painting serves the window and
// the PDF report, so both show one picture.

// EPA's colour of an AQI category.
QColor aqi_category_colour(AqiCategory category);

// Paints the months from the first day's to the last day's into `area`.
void paint_calendar(QPainter& painter, const QRectF& area, std::span<const CalendarDay> days);

// The date whose cell holds `point`, as paint_calendar lays the cells out; nullopt between cells.
std::optional<QDate> calendar_date_at(const QRectF& area, std::span<const CalendarDay> days,
                                      const QPointF& point);
// Where paint_calendar draws `date`'s cell; nullopt for a date outside the months shown.
std::optional<QRectF> calendar_cell(const QRectF& area, std::span<const CalendarDay> days,
                                    const QDate& date);
