#pragma once

#include <QDate>
#include <QString>

#include "patterns/calendar_days.h"

// The calendar as screen readers know it: a table of its weeks, Monday first, whose cells are
// the days, each named by its date and figures; the day the keyboard is on is the focused cell.

// Makes every CalendarView such a table; once, before one is first asked for its interface.
void install_calendar_accessibility();

// What a day's cell says: "Wednesday, 1 July 2026, 20.0 µg/m³, Moderate", or the date with
// the valid hours of a day that is not valid, "no rows" for a day of the range without any
// (`day` nullptr), or that it lies outside the recordings; dates and numbers in the user's
// language.
QString calendar_day_text(const QDate& date, const CalendarDay* day, bool in_range);
