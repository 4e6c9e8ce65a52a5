// Prints the worked examples of the air-quality rules as computed here, then, given a log, the
// time the summary and the hourly export of it take.
#include <sys/resource.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <cstdio>
#include <vector>

#include "airquality/air_quality_csv.h"
#include "airquality/air_quality_report.h"
#include "airquality/hour_rating.h"
#include "airquality/nowcast.h"
#include "airquality/recording_scan.h"
#include "airquality/who_guidelines.h"

namespace {

// Two kinds of absence stay apart: no AQI at all gives a dash, while an AQI without a number gives
// "beyond" followed by its category.
QString aqi_text(const std::optional<Aqi>& aqi) {
    if (!aqi) return QStringLiteral("–");
    return (aqi->value ? QString::number(*aqi->value) : QStringLiteral("beyond")) + u' ' +
           aqi_category_name(aqi->category);
}

void print(const QString& line) { std::printf("%s\n", line.toUtf8().constData()); }

void worked_examples() {
    const std::optional<double> none;
    // Hours run from the newest to the oldest. By the published NowCast formula the second row has
    // its weight factor held at 0.5, as 10/150 is lower, which gives 222.06 / 1.9995 = 111.06,
    // shown as 111.0. The third has data in just one of the three newest hours, too few for a
    // NowCast. The last shows truncation: 35.45 becomes 35.4, not 35.5.
    const std::vector<std::pair<const char*, NowCastHours>> examples{
        {"10 x12", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"150, 100, 60, 40, 20, 15, 12, 10 x5", {150, 100, 60, 40, 20, 15, 12, 10, 10, 10, 10, 10}},
        {"-, -, 20, 10 x9", {none, none, 20, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"35.45 x12",
         {35.45, 35.45, 35.45, 35.45, 35.45, 35.45, 35.45, 35.45, 35.45, 35.45, 35.45, 35.45}},
    };
    print(QStringLiteral("NowCast PM2.5 (c1 first) | NowCast (truncated) | AQI"));
    for (const auto& [name, hours] : examples) {
        const std::optional<double> value = nowcast(hours);
        print(QStringLiteral("%1 | %2 | %3")
                  .arg(QLatin1String(name),
                       value ? QString::number(truncate_concentration(Pollutant::Pm2_5, *value),
                                               'f', 1)
                             : QStringLiteral("none"),
                       aqi_text(value ? aqi_of(Pollutant::Pm2_5, *value) : std::nullopt)));
    }
    // Places the values in consecutive hours from time 0: size() is read before the push, so the
    // first hour starts at 0 and the next at MSECS_PER_HOUR. Hours past the end of the list are
    // absent, not marked invalid. The same mean fills every column, though PM2.5 alone is printed.
    const auto day_of = [](const QList<double>& valid_means) {
        std::vector<HourlyMeans> hours;
        for (const double mean : valid_means) {
            HourlyMeans hour;
            hour.start_msecs = qint64(hours.size()) * MSECS_PER_HOUR;
            hour.means.fill(mean);
            hour.valid.fill(true);
            hours.push_back(hour);
        }
        return daily_means(0, hours);
    };
    // Together 24 hours, with a plain mean of (23 * 5 + 100) / 24 = 8.96.
    QList<double> quiet(23, 5.0);
    quiet.append(100);
    for (const auto& [name, day] :
         {std::pair{"23 h at 5, 1 h at 100", day_of(quiet)},
          std::pair{"17 valid hours at 40", day_of(QList<double>(17, 40.0))}}) {
        const int pm2_5 = pollutant_column(SeriesSet::Atm, Pollutant::Pm2_5);
        const DayRating rating = rate_day(day, SeriesSet::Atm);
        // A missing mean prints as 0.00, so it has to be read together with the valid field. The
        // exceedance has three states: an empty optional means the day could not be judged, which
        // differs from "no".
        print(QStringLiteral("daily PM2.5, %1: mean %2, valid %3, AQI %4, exceedance %5")
                  .arg(QLatin1String(name), QString::number(day.means[pm2_5].value_or(0), 'f', 2),
                       day.valid[pm2_5] ? QStringLiteral("yes") : QStringLiteral("no"),
                       aqi_text(rating.aqi_pm2_5),
                       rating.who_pm2_5_exceeded
                           ? (*rating.who_pm2_5_exceeded ? QStringLiteral("yes")
                                                         : QStringLiteral("no"))
                           : QStringLiteral("– (not a valid day)")));
    }
}

// Linux reports ru_maxrss in KiB, hence the division. The figure is the peak of the whole process
// up to this call, not of one stage.
long peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Times three stages with one timer and prints the figures after the last, so console output is in
// none of them. Returns 2 when the log can't be scanned, 1 when the export can't be written and 0
// otherwise.
int time_log(const QString& path) {
    const qint64 offset = standard_offset_secs();
    QElapsedTimer timer;
    timer.start();
    const ScannedRecording scanned = scan_recording(path, offset);
    if (scanned.error) {
        std::fprintf(stderr, "%s\n", scanned.error->toUtf8().constData());
        return 2;
    }
    const double read_ms = timer.nsecsElapsed() / 1e6;

    // The summary and the export start from the hourly sums the viewer and the bridge keep.
    const RecordingRollups& rollups = scanned.rollups;
    // Runs after read_ms is taken and before the timer restarts, so preparing the sums and
    // episodes counts towards neither stage.
    std::vector<PeriodSums> sums;
    for (const RollupBucket& bucket : rollups.level(RollupResolution::Hour).buckets) {
        sums.push_back(period_sums_of(bucket, rollups.spacing.interval_msecs()));
    }
    const QList<HealthEpisode> episodes = scanned.health.episodes();

    // The summary time includes turning sums into means. The export below reuses hours, so its own
    // time leaves that step out.
    timer.restart();
    std::vector<HourlyMeans> hours;
    for (const PeriodSums& hour : sums) {
        hours.push_back(hourly_means(hour));
    }
    const QList<DailyMeans> days = daily_means_of(hours);
    const AirQualityReport report = make_air_quality_report(
        hours, days, episodes, SeriesSet::Atm, rollups.first_msecs, rollups.last_msecs);
    const double summary_ms = timer.nsecsElapsed() / 1e6;

    timer.restart();
    QTemporaryFile out;
    const std::vector<HourFigures> rated = hour_figures(hours, hours, SeriesSet::Atm);
    if (!out.open() || !write_hourly_csv(out, rated, SeriesSet::Atm)) return 1;
    // Hands the buffered bytes to the file before the clock is read, so writing them is part of
    // the export time.
    out.flush();
    const double export_ms = timer.nsecsElapsed() / 1e6;

    print(QStringLiteral("log: %1 rows, %2 hours, interval %3 ms, %4 health episodes")
              .arg(rollups.rows)
              .arg(hours.size())
              .arg(rollups.spacing.interval_msecs())
              .arg(episodes.size()));
    print(QStringLiteral("reading the rows into hourly sums and health (once, shared): %1 ms")
              .arg(read_ms, 0, 'f', 0));
    print(QStringLiteral("summary from the hourly sums: %1 ms").arg(summary_ms, 0, 'f', 2));
    print(QStringLiteral("hourly CSV from the hourly sums: %1 ms, %2 bytes")
              .arg(export_ms, 0, 'f', 2)
              .arg(out.size()));
    // Adds the scan and the export alone; the conversion to means and the report are left out.
    print(QStringLiteral("hourly export from the log (read + write): %1 ms")
              .arg(read_ms + export_ms, 0, 'f', 0));
    print(QStringLiteral("peak RSS: %1 MB").arg(peak_rss_mb()));
    // The NowCast is itself optional, so a log without one prints a dash instead of reading an
    // empty value.
    print(QStringLiteral("latest NowCast PM2.5: %1, valid days %2")
              .arg(aqi_text(report.summary.of(Pollutant::Pm2_5).latest_nowcast
                                ? report.summary.of(Pollutant::Pm2_5).latest_nowcast->aqi
                                : std::nullopt))
              .arg(report.summary.of(Pollutant::Pm2_5).valid_days));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The list starts with the program name, so a size of 2 means one log path. Asking for help
    // also ends with status 2.
    if (arguments.size() > 2 || arguments.contains(QStringLiteral("--help"))) {
        std::fprintf(stderr, "usage: quellaris-air-quality-figures [LOG]\n");
        return 2;
    }
    worked_examples();
    return arguments.size() == 2 ? time_log(arguments[1]) : 0;
}
