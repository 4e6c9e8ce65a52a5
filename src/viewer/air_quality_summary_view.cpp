#include "viewer/air_quality_summary_view.h"

#include <QCoreApplication>

#include "airquality/air_quality_note.h"
#include "airquality/printed_number.h"
#include "airquality/standard_time_text.h"
#include "airquality/who_guidelines.h"

namespace {

QString tr(const char* text) { return QCoreApplication::translate("viewer", text); }

QString number(double value) { return printed(value, CONCENTRATION_DECIMALS); }

QString aqi_text(const std::optional<Aqi>& aqi) {
    if (!aqi) return tr("no AQI");
    if (!aqi->value) return tr("beyond the AQI, %1").arg(aqi_category_name(aqi->category));
    return tr("AQI %1 %2").arg(*aqi->value).arg(aqi_category_name(aqi->category));
}

// "2 h 05 min", "40 s".
QString duration_text(qint64 msecs) {
    const qint64 secs = msecs / 1000;
    if (secs < 60) return tr("%1 s").arg(secs);
    if (secs < 3600) return tr("%1 min").arg(secs / 60);
    return tr("%1 h %2 min").arg(secs / 3600).arg(secs / 60 % 60, 2, 10, QLatin1Char('0'));
}

// A time of local standard time, short.
QString when(qint64 msecs) { return standard_time_text(msecs).left(16).replace(u'T', u' '); }

void add_pollutant(QStringList& lines, Pollutant pollutant, const AirQualityReport& report) {
    const PollutantSummary& s = report.summary.of(pollutant);
    lines << QStringLiteral("%1 (%2)").arg(pollutant_name(pollutant),
                                           series_set_name(report.set).toUpper());
    lines << tr("  valid days: %1").arg(valid_days_text(s, report.summary.days_without_rows));
    if (s.mean_of_valid_days) {
        lines << tr("  mean of valid days: %1 µg/m³, %2 annual guideline %3%4")
                     .arg(number(*s.mean_of_valid_days),
                          s.annual_above ? tr("above") : tr("not above"),
                          number(s.annual_guideline),
                          s.annual_indicative ? tr(" (indicative)") : QString());
    } else {
        lines << tr("  mean of valid days: –");
    }
    lines << tr("  exceedance days: %1 of %2 valid days above %3")
                 .arg(s.exceedance_days)
                 .arg(s.valid_days)
                 .arg(number(who_daily_guideline(pollutant)));
    lines << (s.highest_daily_mean ? tr("  highest daily mean: %1 on %2")
                                         .arg(number(*s.highest_daily_mean),
                                              standard_date_text(s.highest_day_start_msecs))
                                   : tr("  highest daily mean: –"));
    lines << (s.latest_nowcast ? tr("  latest NowCast: %1, %2 (%3)")
                                     .arg(number(s.latest_nowcast->concentration),
                                          aqi_text(s.latest_nowcast->aqi),
                                          when(s.latest_nowcast->hour_start_msecs))
                               : tr("  latest NowCast: –"));
    if (s.hours > 0) {
        lines << tr("  hourly completeness: %1 of %2 hours valid (%3)")
                     .arg(s.valid_hours)
                     .arg(s.hours)
                     .arg(printed(double(s.valid_hours) / s.hours, SHARE_DECIMALS));
    } else {
        lines << tr("  hourly completeness: –");
    }
}

}  // namespace

QStringList air_quality_summary_lines(const AirQualityReport& report) {
    QStringList lines;
    add_pollutant(lines, Pollutant::Pm2_5, report);
    add_pollutant(lines, Pollutant::Pm10, report);
    // Between recordings, where sensor health does not look.
    lines << tr("Time without rows: %1").arg(without_rows_text(report.summary.without_rows));
    lines << tr("Sensor health");
    for (int i = 0; i < HEALTH_FINDING_COUNT; ++i) {
        const HealthSummary& h = report.health[i];
        QString line = QStringLiteral("  %1: %2")
                           .arg(health_finding_name(static_cast<HealthFinding>(i)),
                                QString::number(h.episodes));
        if (h.episodes > 0) {
            line += tr(", %1, first %2").arg(duration_text(h.total_msecs), when(*h.first_msecs));
        }
        lines << line;
    }
    lines << QString::fromUtf8(WHO_DAILY_ALLOWANCE) + u'.';
    lines << tr("Hours and days in local standard time; %1.").arg(report.note);
    return lines;
}

AirQualitySummaryView::AirQualitySummaryView(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setTextFormat(Qt::PlainText);
}

void AirQualitySummaryView::show_report(const AirQualityReport& report) {
    setText(air_quality_summary_lines(report).join(u'\n'));
}
