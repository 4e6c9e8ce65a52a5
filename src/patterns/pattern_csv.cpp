#include "patterns/pattern_csv.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

#include "airquality/air_quality_note.h"
#include "airquality/printed_number.h"
#include "patterns/local_day.h"

const char HOUR_PROFILE_CSV_HEADER[] =
    "hour_of_day,hours,pm2_5_mean,pm2_5_p25,pm2_5_p75,pm10_mean,pm10_p25,pm10_p75";
const char WEEKDAY_PROFILE_CSV_HEADER[] =
    "weekday,hours,pm2_5_mean,pm2_5_p25,pm2_5_p75,pm10_mean,pm10_p25,pm10_p75";
const char EPISODES_CSV_HEADER[] =
    "start,end,minutes,measured_minutes,peak_pm2_5,mean_pm2_5,exposure_ug_h_m3";

namespace {

constexpr int MEASURED_MINUTES_DECIMALS = 1;

QString concentration(const std::optional<double>& value) {
    return value ? printed(*value, CONCENTRATION_DECIMALS) : QString();
}

bool write_line(QIODevice& out, QString line) {
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    return out.write(bytes) == bytes.size();
}

bool write_note(QIODevice& out, const QString& note = uncorrected_note()) {
    return write_line(out, QStringLiteral("# ") + note);
}

bool write_profile(QIODevice& out, const char* header, std::span<const ProfileBin> bins,
                   const std::function<QString(int)>& label, const QString& note) {
    if (!write_line(out, QString::fromUtf8(header))) return false;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        QString line =
            label(static_cast<int>(i)) + u',' + QString::number(bins[i].of(Pollutant::Pm2_5).hours);
        for (const ProfileStats& stats : bins[i].pollutants) {
            line += u',' + concentration(stats.mean) + u',' + concentration(stats.p25) + u',' +
                    concentration(stats.p75);
        }
        if (!write_line(out, line)) return false;
    }
    return write_note(out, note) && write_note(out, QString::fromUtf8(CLOCK_NOTE));
}

QString local_time_text(qint64 msecs) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

}  // namespace

bool write_hour_profile_csv(QIODevice& out, std::span<const ProfileBin> hours,
                            const QString& note) {
    return write_profile(
        out, HOUR_PROFILE_CSV_HEADER, hours, [](int hour) { return QString::number(hour); },
        note);
}

bool write_weekday_profile_csv(QIODevice& out, std::span<const ProfileBin> weekdays,
                               const QString& note) {
    return write_profile(
        out, WEEKDAY_PROFILE_CSV_HEADER, weekdays,
        [](int day) { return QLocale(QLocale::English).dayName(day + 1, QLocale::LongFormat); },
        note);
}

bool write_episodes_csv(QIODevice& out, std::span<const Episode> episodes, const QString& note) {
    if (!write_line(out, QString::fromUtf8(EPISODES_CSV_HEADER))) return false;
    for (const Episode& episode : episodes) {
        const QString line = local_time_text(episode.start_msecs) + u',' +
                             local_time_text(episode.end_msecs) + u',' +
                             QString::number(episode.minutes()) + u',' +
                             printed(episode.measured_minutes(), MEASURED_MINUTES_DECIMALS) + u',' +
                             concentration(episode.peak) + u',' + concentration(episode.mean) +
                             u',' + concentration(episode.exposure);
        if (!write_line(out, line)) return false;
    }
    return write_note(out, note);
}
