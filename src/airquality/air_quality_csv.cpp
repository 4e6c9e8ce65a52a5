#include "airquality/air_quality_csv.h"

#include "airquality/air_quality_note.h"
#include "airquality/hour_rating.h"
#include "airquality/printed_number.h"
#include "airquality/standard_time_text.h"

const char HOURLY_CSV_HEADER[] =
    "hour_start,rows,coverage,valid,std_pm1_0,std_pm2_5,std_pm10,atm_pm1_0,atm_pm2_5,atm_pm10,"
    "nowcast_pm2_5,nowcast_pm10,aqi_pm2_5,aqi_pm10,aqi,category";
const char DAILY_CSV_HEADER[] =
    "date,valid_hours,valid,std_pm1_0,std_pm2_5,std_pm10,atm_pm1_0,atm_pm2_5,atm_pm10,aqi_pm2_5,"
    "aqi_pm10,aqi,category,who_pm2_5_exceeded,who_pm10_exceeded";

namespace {

QString decimals(const std::optional<double>& value, int places) {
    return value ? printed(*value, places) : QString();
}

// An AQI's number; empty where there is none or it is beyond the AQI.
QString aqi_number(const std::optional<Aqi>& aqi) {
    return aqi && aqi->value ? QString::number(*aqi->value) : QString();
}

QString category(const std::optional<Aqi>& aqi) {
    return aqi ? aqi_category_name(aqi->category) : QString();
}

QString flag(const std::optional<bool>& value) {
    return value ? QString(*value ? u'1' : u'0') : QString();
}

void append_means(QString& line, const std::array<std::optional<double>, PM_SERIES_COUNT>& means) {
    for (const std::optional<double>& mean : means) {
        line += decimals(mean, CONCENTRATION_DECIMALS) + u',';
    }
}

bool write_line(QIODevice& out, QString line) {
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    return out.write(bytes) == bytes.size();
}

bool write_note(QIODevice& out, const QString& note) {
    return write_line(out, QStringLiteral("# ") + note);
}

}  // namespace

bool write_hourly_csv(QIODevice& out, std::span<const HourFigures> hours, SeriesSet set,
                      const QString& note) {
    if (!write_line(out, QLatin1String(HOURLY_CSV_HEADER))) return false;
    const int pm2_5 = pollutant_column(set, Pollutant::Pm2_5);
    for (const HourFigures& figures : hours) {
        const HourlyMeans& hour = figures.means;
        const HourRating& rating = figures.rating;
        QString line = standard_time_text(hour.start_msecs) + u',' + QString::number(hour.rows) +
                       u',' + printed(hour.coverage[pm2_5], SHARE_DECIMALS) + u',' +
                       (hour.valid[pm2_5] ? u'1' : u'0') + u',';
        append_means(line, hour.means);
        // The NowCast as the AQI reads it: truncated to 0.1 (PM2.5) and 1 µg/m³ (PM10).
        const auto truncated = [](Pollutant pollutant, const std::optional<double>& value) {
            return value ? std::optional(truncate_concentration(pollutant, *value)) : std::nullopt;
        };
        line += decimals(truncated(Pollutant::Pm2_5, rating.nowcast_pm2_5), 1) + u',' +
                decimals(truncated(Pollutant::Pm10, rating.nowcast_pm10), 0) + u',' +
                aqi_number(rating.aqi_pm2_5) + u',' + aqi_number(rating.aqi_pm10) + u',' +
                aqi_number(rating.aqi) + u',' + category(rating.aqi);
        if (!write_line(out, line)) return false;
    }
    return write_note(out, note);
}

bool write_daily_csv(QIODevice& out, std::span<const DailyMeans> days, SeriesSet set,
                     const QString& note) {
    if (!write_line(out, QLatin1String(DAILY_CSV_HEADER))) return false;
    const int pm2_5 = pollutant_column(set, Pollutant::Pm2_5);
    for (const DailyMeans& day : days) {
        const DayRating rating = rate_day(day, set);
        QString line = standard_date_text(day.start_msecs) + u',' +
                       QString::number(day.valid_hours[pm2_5]) + u',' +
                       (day.valid[pm2_5] ? u'1' : u'0') + u',';
        append_means(line, day.means);
        line += aqi_number(rating.aqi_pm2_5) + u',' + aqi_number(rating.aqi_pm10) + u',' +
                aqi_number(rating.aqi) + u',' + category(rating.aqi) + u',' +
                flag(rating.who_pm2_5_exceeded) + u',' + flag(rating.who_pm10_exceeded);
        if (!write_line(out, line)) return false;
    }
    return write_note(out, note);
}
