#pragma once

#include <QIODevice>
#include <QPageSize>
#include <QString>
#include <vector>

#include "airquality/air_quality_summary.h"
#include "patterns/calendar_days.h"
#include "patterns/episodes.h"
#include "patterns/profiles.h"

class History;
class AirQualityFigures;

// Everything the one-page report shows: where and when, the headline figures, the calendar, the
// hour-of-day profile, the largest episodes and the note on the values.
struct ReportPage {
    QString place;
    qint64 from_msecs = 0;
    qint64 to_msecs = 0;
    qint64 offset_secs = 0;
    SeriesSet set = SeriesSet::Atm;
    PollutantSummary pm2_5;
    int days_without_rows = 0;
    TimeWithoutRows without_rows;
    std::vector<CalendarDay> days;
    std::vector<ProfileBin> hours_all;
    std::vector<ProfileBin> hours_weekdays;
    std::vector<ProfileBin> hours_weekends;
    double threshold = DEFAULT_EPISODE_THRESHOLD;
    std::vector<Episode> largest_episodes;  // by exposure, oldest first
    QString shown_note;                     // what the values are, as the page words it
    bool corrected = false;  // every figure, the episodes too, is of corrected values
};

// The report of [from, to] from the figures the window holds, naming `place` (empty: the
// history's default_report_title).
ReportPage make_report_page(const History& history, const AirQualityFigures& figures, SeriesSet set,
                            qint64 offset_secs, qint64 from_msecs, qint64 to_msecs,
                            double threshold, const QString& place);

// The place a report names when it is not told one: the name of the folder the recordings are
// in, never its whole path (a report is often passed on).
QString default_report_title(const History& history);

// The headline figures as lines of text, as the report writes them.
QStringList report_headlines(const ReportPage& page);

// A4, or Letter where the locale measures in US units.
QPageSize report_page_size();

// Writes the report as a one-page PDF with selectable text. False when `out` refused a write.
bool write_report_pdf(QIODevice& out, const ReportPage& page);
