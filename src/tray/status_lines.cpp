#include "tray/status_lines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include "airquality/shown_text.h"
#include "tray/alert_text.h"

namespace {

struct Status {
    Q_DECLARE_TR_FUNCTIONS(Status)
};

QString value_text(const LogRecord& row, int column) {
    if (row.kinds[column] != LogFieldKind::Number) return QStringLiteral("–");
    return QLocale().toString(row.values[column], 'f', 0);
}

}  // namespace

QStringList status_lines(const LiveAlerts& live, const StatusFacts& facts) {
    QStringList lines;
    const std::optional<AirQualityFigures>& figures = live.figures();
    const HourRating* rating = figures ? &figures->rating : nullptr;
    if (facts.folder_missing) {
        lines << Status::tr("Waiting for the folder %1.").arg(facts.folder);
    }
    if (live.stale() && live.newest_row()) {
        lines << Status::tr("No new rows since %1.")
                     .arg(clock_text(live.newest_row()->msecs_since_epoch));
    }
    if (rating && rating->nowcast_pm2_5 && rating->aqi_pm2_5) {
        const double nowcast = truncate_concentration(Pollutant::Pm2_5, *rating->nowcast_pm2_5);
        const QString aqi = rating->aqi_pm2_5->value ? QString::number(*rating->aqi_pm2_5->value)
                                                     : Status::tr("beyond the index");
        lines << Status::tr("PM2.5 NowCast %1, AQI %2, %3.")
                     .arg(concentration_text(nowcast), aqi,
                          aqi_category_text(rating->aqi_pm2_5->category));
    } else if (live.newest_row()) {
        lines << Status::tr("No NowCast yet: it needs two of the last three hours.");
    } else {
        lines << Status::tr("No recording found yet.");
    }
    if (const std::optional<LogRecord>& row = live.newest_row()) {
        const int first = pollutant_column(live.series(), Pollutant::Pm2_5) - 1;
        lines << Status::tr("Newest row %1: PM1.0 %2, PM2.5 %3, PM10 %4 µg/m³.")
                     .arg(QLocale().toString(QDateTime::fromMSecsSinceEpoch(row->msecs_since_epoch),
                                             QStringLiteral("HH:mm:ss")),
                          value_text(*row, first), value_text(*row, first + 1),
                          value_text(*row, first + 2));
    }
    lines << (live.correction() ? live.correction()->shown_label() : uncorrected_note_shown());
    if (live.problem()) lines << Status::tr("The sensor shows a problem in the last hour.");
    if (facts.skipped_rows > 0) {
        lines << Status::tr("%n unreadable row(s) skipped.", nullptr, facts.skipped_rows);
    }
    return lines;
}
