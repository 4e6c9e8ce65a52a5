// Profiles and episodes against a plain computation over the rows of a small fixture: a day
// shape repeated with known peaks, a gap shorter and one longer than 30 minutes between peaks,
// and a last day too short to be valid.
#include <QBuffer>
#include <QtTest>
#include <algorithm>
#include <map>
#include <numeric>

#include "patterns/calendar_days.h"
#include "patterns/episodes.h"
#include "patterns/local_day.h"
#include "patterns/pattern_csv.h"
#include "patterns/percentile.h"
#include "patterns/profiles.h"

namespace {

constexpr qint64 OFFSET = 3600;  // a zone one hour east of UTC
constexpr qint64 STEP_MSECS = 10'000;
constexpr int PM2_5 = pollutant_column(SeriesSet::Atm, Pollutant::Pm2_5);
constexpr int PM10 = pollutant_column(SeriesSet::Atm, Pollutant::Pm10);
constexpr qint64 MINUTE = 60'000;

// Midnight of local standard time on Thursday 2 July 2026.
const qint64 DAY0 =
    QDateTime(QDate(2026, 7, 2), QTime(0, 0), QTimeZone(OFFSET)).toMSecsSinceEpoch();

struct Row {
    qint64 msecs;
    double pm2_5;
    double pm10;
};

// PM2.5 of the day shape at a time of day: a level that rises through the day, a cooking peak in
// the morning (07:00–07:20 and again 07:40–07:50: 20 minutes apart) with a one-minute spike at
// 07:05, and two evening peaks 40 minutes apart (19:00–19:30, 20:10–20:20).
double day_shape(qint64 msecs_of_day, int day) {
    const qint64 minute = msecs_of_day / MINUTE;
    if (minute == 7 * 60 + 5) return 200;
    if (minute >= 7 * 60 && minute < 7 * 60 + 20) return 80;
    if (minute >= 7 * 60 + 40 && minute < 7 * 60 + 50) return 60;
    if (minute >= 19 * 60 && minute < 19 * 60 + 30) return 50 + day;
    if (minute >= 20 * 60 + 10 && minute < 20 * 60 + 20) return 45;
    return 4 + static_cast<double>(minute / 60) * 0.5 + day * 3;
}

// Three whole days and 12 hours of a fourth; the 14:00 hour of the second day half measured.
std::vector<Row> fixture_rows() {
    std::vector<Row> rows;
    for (int day = 0; day < 4; ++day) {
        const qint64 length = day == 3 ? 12 * MSECS_PER_HOUR : MSECS_PER_DAY;
        for (qint64 t = 0; t < length; t += STEP_MSECS) {
            if (day == 1 && t >= 14 * MSECS_PER_HOUR && t < 14 * MSECS_PER_HOUR + 1'800'000) {
                continue;
            }
            const double pm2_5 = day_shape(t, day);
            rows.push_back({DAY0 + day * MSECS_PER_DAY + t, pm2_5, pm2_5 * 1.5 + 2});
        }
    }
    return rows;
}

// Hourly means as the rules make them, computed plainly: valid with 75 % of the hour's rows.
std::vector<HourlyMeans> plain_hours(const std::vector<Row>& rows) {
    std::map<qint64, std::vector<const Row*>> by_hour;
    for (const Row& row : rows) {
        by_hour[row.msecs - (row.msecs + OFFSET * 1000) % MSECS_PER_HOUR].push_back(&row);
    }
    std::vector<HourlyMeans> hours;
    for (const auto& [start, in_hour] : by_hour) {
        HourlyMeans hour;
        hour.start_msecs = start;
        hour.rows = static_cast<qint64>(in_hour.size());
        double pm2_5 = 0;
        double pm10 = 0;
        for (const Row* row : in_hour) {
            pm2_5 += row->pm2_5;
            pm10 += row->pm10;
        }
        hour.means[PM2_5] = pm2_5 / in_hour.size();
        hour.means[PM10] = pm10 / in_hour.size();
        const bool valid = in_hour.size() * STEP_MSECS >= MSECS_PER_HOUR * 3 / 4;
        hour.valid[PM2_5] = hour.valid[PM10] = valid;
        hours.push_back(hour);
    }
    return hours;
}

RecordingRollups rollups_of(const std::vector<Row>& rows) {
    RollupBuilder builder(OFFSET);
    qint64 byte = 0;
    for (const Row& row : rows) {
        LogRecord record;
        record.msecs_since_epoch = row.msecs;
        record.values = {row.pm2_5, row.pm2_5, row.pm10, row.pm2_5, row.pm2_5, row.pm10};
        builder.add(record, byte, byte + 40);
        byte += 40;
    }
    return std::move(builder).finish();
}

std::vector<Episode> episodes_of(const std::vector<const RollupLevel*>& parts, double threshold) {
    EpisodeFinder finder(PM2_5, threshold, OFFSET);
    for (const RollupLevel* minutes : parts) {
        for (const RollupBucket& bucket : minutes->buckets) finder.add(bucket);
    }
    return finder.finish();
}

// The episodes of the rows, found plainly: every 10-minute interval's mean, runs above the
// threshold joined across gaps shorter than 30 minutes, then the rows from start to end.
std::vector<Episode> plain_episodes(const std::vector<Row>& rows, double threshold) {
    std::map<qint64, std::pair<double, int>> intervals;
    for (const Row& row : rows) {
        auto& [sum, count] =
            intervals[row.msecs - (row.msecs + OFFSET * 1000) % EPISODE_INTERVAL_MSECS];
        sum += row.pm2_5;
        ++count;
    }
    std::vector<std::pair<qint64, qint64>> spans;
    for (const auto& [start, sums] : intervals) {
        if (sums.first / sums.second <= threshold) continue;
        const qint64 end = start + EPISODE_INTERVAL_MSECS;
        if (!spans.empty() && start - spans.back().second < 30 * MINUTE) {
            spans.back().second = end;
        } else {
            spans.push_back({start, end});
        }
    }
    std::vector<Episode> episodes;
    for (const auto& [start, end] : spans) {
        std::map<qint64, std::pair<double, int>> minutes;
        double sum = 0;
        int count = 0;
        for (const Row& row : rows) {
            if (row.msecs < start || row.msecs >= end) continue;
            auto& minute = minutes[row.msecs - row.msecs % MINUTE];
            minute.first += row.pm2_5;
            ++minute.second;
            sum += row.pm2_5;
            ++count;
        }
        double peak = 0;
        for (const auto& [at, sums] : minutes) peak = std::max(peak, sums.first / sums.second);
        episodes.push_back({start, end, peak, sum / count});
    }
    return episodes;
}

QString hour_text(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(OFFSET)).toString(u"yyyy-MM-dd HH:mm");
}

}  // namespace

class PatternsTest : public QObject {
    Q_OBJECT
private slots:
    void percentiles_interpolate_as_numpy();
    void percentiles_interpolate_as_numpy_data();
    void standard_time_places();
    void profiles_match_a_plain_grouping();
    void episodes_match_a_plain_computation();
    void episodes_of_recordings_read_apart();
    void calendar_days_and_categories();
    void csv_headers_and_lines();
};

void PatternsTest::percentiles_interpolate_as_numpy_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("expected");
    // Figures as numpy.percentile gives them.
    QTest::newRow("one value") << QList<double>{7} << 0.25 << 7.0;
    QTest::newRow("two, p25") << QList<double>{1, 10} << 0.25 << 3.25;
    QTest::newRow("four, p25") << QList<double>{1, 2, 3, 4} << 0.25 << 1.75;
    QTest::newRow("four, p75") << QList<double>{1, 2, 3, 4} << 0.75 << 3.25;
    QTest::newRow("five, on a rank") << QList<double>{2, 4, 6, 8, 100} << 0.75 << 8.0;
    QTest::newRow("top") << QList<double>{2, 4, 6} << 1.0 << 6.0;
}

void PatternsTest::percentiles_interpolate_as_numpy() {
    QFETCH(QList<double>, values);
    QFETCH(double, p);
    QFETCH(double, expected);
    const std::vector<double> sorted(values.begin(), values.end());
    QCOMPARE(percentile_of_sorted(sorted, p), expected);
}

void PatternsTest::standard_time_places() {
    // 23:30 UTC on Sunday 5 July is 00:30 on Monday 6 July one hour east.
    const qint64 at = QDateTime(QDate(2026, 7, 5), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch();
    QCOMPARE(standard_date(at, OFFSET), QDate(2026, 7, 6));
    QCOMPARE(standard_hour_of_day(at, OFFSET), 0);
    QCOMPARE(standard_weekday(at, OFFSET), 0);
    QCOMPARE(standard_weekday(at, 0), 6);
    // Before 1970 the division must still round down.
    const qint64 old = QDateTime(QDate(1969, 12, 31), QTime(22, 0), Qt::UTC).toMSecsSinceEpoch();
    QCOMPARE(standard_hour_of_day(old, 0), 22);
    QCOMPARE(standard_weekday(old, 0), 2);  // a Wednesday
}

void PatternsTest::profiles_match_a_plain_grouping() {
    const std::vector<HourlyMeans> hours = plain_hours(fixture_rows());
    // Per hour of day and per weekday, the valid hourly means, plainly.
    std::array<std::vector<double>, 24> by_hour;
    std::array<std::vector<double>, 24> by_hour_weekend;
    std::array<std::vector<double>, 7> by_weekday;
    for (const HourlyMeans& hour : hours) {
        if (!hour.valid[PM2_5]) continue;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(hour.start_msecs, QTimeZone(OFFSET));
        by_hour[local.time().hour()].push_back(*hour.means[PM2_5]);
        if (local.date().dayOfWeek() >= 6) {
            by_hour_weekend[local.time().hour()].push_back(*hour.means[PM2_5]);
        }
        by_weekday[local.date().dayOfWeek() - 1].push_back(*hour.means[PM2_5]);
    }
    const auto check = [](const std::vector<ProfileBin>& profile, auto& groups) {
        QCOMPARE(profile.size(), groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            std::vector<double>& values = groups[i];
            const ProfileStats& stats = profile[i].of(Pollutant::Pm2_5);
            QCOMPARE(stats.hours, static_cast<int>(values.size()));
            if (values.empty()) {
                QVERIFY(!stats.mean && !stats.p25 && !stats.p75);
                continue;
            }
            std::sort(values.begin(), values.end());
            QCOMPARE(*stats.mean,
                     std::accumulate(values.begin(), values.end(), 0.0) / values.size());
            QCOMPARE(*stats.p25, percentile_of_sorted(values, 0.25));
            QCOMPARE(*stats.p75, percentile_of_sorted(values, 0.75));
        }
    };
    const std::vector<ProfileBin> all = hour_of_day_profile(hours, SeriesSet::Atm, OFFSET);
    check(all, by_hour);
    check(hour_of_day_profile(hours, SeriesSet::Atm, OFFSET, DayKind::Weekends), by_hour_weekend);
    check(weekday_profile(hours, SeriesSet::Atm, OFFSET), by_weekday);

    // The fixture's shape shows through: the morning hours of four days (the last day's too,
    // though that day is not valid), the half-measured 14:00 hour of the second day left out.
    QCOMPARE(all[7].of(Pollutant::Pm2_5).hours, 4);
    QCOMPARE(all[14].of(Pollutant::Pm2_5).hours, 2);
    QCOMPARE(all[13].of(Pollutant::Pm2_5).hours, 3);
    QVERIFY(*all[7].of(Pollutant::Pm2_5).mean > *all[6].of(Pollutant::Pm2_5).mean + 20);
    // Thursday to Sunday; no Monday in it.
    QCOMPARE(by_weekday[0].size(), std::size_t{0});
    QCOMPARE(weekday_profile(hours, SeriesSet::Atm, OFFSET)[6].of(Pollutant::Pm2_5).hours, 12);
    // STD columns are not the ATM ones: PM10 is read from its own column.
    const ProfileStats pm10 = all[3].of(Pollutant::Pm10);
    QCOMPARE(*pm10.mean, *all[3].of(Pollutant::Pm2_5).mean * 1.5 + 2);
}

void PatternsTest::episodes_match_a_plain_computation() {
    const std::vector<Row> rows = fixture_rows();
    const RecordingRollups rollups = rollups_of(rows);
    for (const double threshold : {DEFAULT_EPISODE_THRESHOLD, 47.0, 100.0}) {
        const std::vector<Episode> found =
            episodes_of({&rollups.level(RollupResolution::Minute)}, threshold);
        const std::vector<Episode> plain = plain_episodes(rows, threshold);
        QCOMPARE(found.size(), plain.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            QCOMPARE(hour_text(found[i].start_msecs), hour_text(plain[i].start_msecs));
            QCOMPARE(hour_text(found[i].end_msecs), hour_text(plain[i].end_msecs));
            QCOMPARE(found[i].peak, plain[i].peak);
            QVERIFY(qAbs(found[i].mean - plain[i].mean) < 1e-9);
        }
    }
    // At the default: each day the morning peaks 20 minutes apart are one episode with the
    // spike as its peak; the evening ones 40 minutes apart are two (the fourth day ends at noon).
    const std::vector<Episode> episodes =
        episodes_of({&rollups.level(RollupResolution::Minute)}, DEFAULT_EPISODE_THRESHOLD);
    QCOMPARE(episodes.size(), std::size_t{3 * 3 + 1});
    const Episode& morning = episodes[0];
    QCOMPARE(hour_text(morning.start_msecs), QStringLiteral("2026-07-02 07:00"));
    QCOMPARE(hour_text(morning.end_msecs), QStringLiteral("2026-07-02 07:50"));
    QCOMPARE(morning.minutes(), 50);
    QCOMPARE(morning.peak, 200.0);
    // 19 minutes at 80, one at 200, 10 at 60, 20 of the 07:00 hour's level (4 + 3.5).
    const double mean = (19 * 80 + 200 + 10 * 60 + 20 * 7.5) / 50.0;
    QVERIFY(qAbs(morning.mean - mean) < 1e-9);
    QVERIFY(qAbs(morning.exposure() - mean * 50 / 60) < 1e-9);
    QCOMPARE(hour_text(episodes[1].start_msecs), QStringLiteral("2026-07-02 19:00"));
    QCOMPARE(hour_text(episodes[2].start_msecs), QStringLiteral("2026-07-02 20:10"));
    QCOMPARE(episodes[2].minutes(), 10);
}

void PatternsTest::episodes_of_recordings_read_apart() {
    // A recording that ends inside an episode's minute and one that goes on from there find the
    // same episodes as one recording.
    const std::vector<Row> rows = fixture_rows();
    const auto cut = std::find_if(rows.begin(), rows.end(), [](const Row& row) {
        return row.msecs >= DAY0 + 7 * MSECS_PER_HOUR + 5 * MINUTE + 30'000;
    });
    const RecordingRollups first = rollups_of({rows.begin(), cut});
    const RecordingRollups second = rollups_of({cut, rows.end()});
    const std::vector<Episode> apart = episodes_of(
        {&first.level(RollupResolution::Minute), &second.level(RollupResolution::Minute)},
        DEFAULT_EPISODE_THRESHOLD);
    const std::vector<Episode> plain = plain_episodes(rows, DEFAULT_EPISODE_THRESHOLD);
    QCOMPARE(apart.size(), plain.size());
    QCOMPARE(apart[0].peak, 200.0);
    QVERIFY(qAbs(apart[0].mean - plain[0].mean) < 1e-9);
}

void PatternsTest::calendar_days_and_categories() {
    const std::vector<HourlyMeans> hours = plain_hours(fixture_rows());
    const QList<DailyMeans> days = daily_means_of(hours, OFFSET);
    const std::vector<CalendarDay> calendar = calendar_days(days, SeriesSet::Atm, OFFSET);
    QCOMPARE(calendar.size(), std::size_t{4});
    QCOMPARE(calendar[0].date, QDate(2026, 7, 2));
    QCOMPARE(calendar[3].date, QDate(2026, 7, 5));
    QVERIFY(calendar[0].valid && calendar[1].valid && calendar[2].valid);
    QCOMPARE(calendar[1].valid_hours, 23);
    QVERIFY(!calendar[3].valid);
    QCOMPARE(calendar[3].valid_hours, 12);
    QVERIFY(!calendar[3].category);
    // Each valid day's category is that of its mean.
    for (const CalendarDay& day : calendar) {
        if (!day.valid) continue;
        QCOMPARE(*day.category, aqi_of(Pollutant::Pm2_5, *day.mean)->category);
    }
    const std::array<int, 6> counts = days_per_category(calendar);
    QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), 3);
}

void PatternsTest::csv_headers_and_lines() {
    const std::vector<HourlyMeans> hours = plain_hours(fixture_rows());
    QBuffer profile;
    profile.open(QIODevice::WriteOnly);
    QVERIFY(write_hour_profile_csv(profile, hour_of_day_profile(hours, SeriesSet::Atm, OFFSET)));
    QStringList lines = QString::fromUtf8(profile.data()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines[0], QStringLiteral("hour_of_day,hours,pm2_5_mean,pm2_5_p25,pm2_5_p75,pm10_mean,"
                                      "pm10_p25,pm10_p75"));
    QCOMPARE(lines[1].section(u',', 0, 1), QStringLiteral("0,4"));
    QCOMPARE(lines[24].section(u',', 0, 1), QStringLiteral("23,3"));
    QVERIFY(lines[25].startsWith(u'#'));

    QBuffer weekly;
    weekly.open(QIODevice::WriteOnly);
    QVERIFY(write_weekday_profile_csv(weekly, weekday_profile(hours, SeriesSet::Atm, OFFSET)));
    lines = QString::fromUtf8(weekly.data()).split(QStringLiteral("\r\n"));
    QVERIFY(lines[0].startsWith(QStringLiteral("weekday,hours,pm2_5_mean")));
    QCOMPARE(lines[1], QStringLiteral("Monday,0,,,,,,"));
    QCOMPARE(lines[7].section(u',', 0, 1), QStringLiteral("Sunday,12"));

    QBuffer episodes;
    episodes.open(QIODevice::WriteOnly);
    const RecordingRollups rollups = rollups_of(fixture_rows());
    QVERIFY(write_episodes_csv(episodes, episodes_of({&rollups.level(RollupResolution::Minute)},
                                                     DEFAULT_EPISODE_THRESHOLD)));
    lines = QString::fromUtf8(episodes.data()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines[0], QStringLiteral("start,end,minutes,peak_pm2_5,mean_pm2_5,exposure_ug_h_m3"));
    // Local time of Berlin, in summer time: 07:00 standard time is 08:00 there.
    const double mean = (19 * 80 + 200 + 10 * 60 + 20 * 7.5) / 50.0;
    QCOMPARE(lines[1],
             QStringLiteral("2026-07-02T08:00:00+02:00,2026-07-02T08:50:00+02:00,50,"
                            "200.0,%1,%2")
                 .arg(QString::number(mean, 'f', 1), QString::number(mean * 50 / 60, 'f', 1)));
}

QTEST_GUILESS_MAIN(PatternsTest)
#include "patterns_test.moc"
