// Profiles and episodes against a plain computation over the rows of a small fixture: a day
// shape repeated with known peaks, a gap shorter and one longer than 30 minutes between peaks,
// and a last day too short to be valid.
#include <QBuffer>
#include <QTest>
#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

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

// PM2.5 of the day shape at a time of day (none: no row): a level that rises through the day, a
// cooking peak in the morning (07:00–07:20 and again 07:40–07:50: 20 minutes apart) with a
// one-minute spike at 07:05, and two evening peaks 40 minutes apart (19:00–19:30, 20:10–20:20).
// The first day has ten minutes at exactly 35.5 from 10:00. The third day has a lone row of 300
// in half an hour without rows from 03:00, and 100 at 12:00–12:10 and 12:30–12:40 with no rows
// between.
std::optional<double> day_shape(qint64 msecs_of_day, int day) {
    const qint64 minute = msecs_of_day / MINUTE;
    if (day == 0 && minute >= 10 * 60 && minute < 10 * 60 + 10) return 35.5;
    if (day == 2 && minute >= 3 * 60 && minute < 3 * 60 + 30) {
        if (msecs_of_day == 3 * MSECS_PER_HOUR + 15 * MINUTE) return 300;
        return std::nullopt;
    }
    if (day == 2 && minute >= 12 * 60 && minute < 12 * 60 + 40) {
        if (minute >= 12 * 60 + 10 && minute < 12 * 60 + 30) return std::nullopt;
        return 100;
    }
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
            const std::optional<double> pm2_5 = day_shape(t, day);
            if (pm2_5) rows.push_back({DAY0 + day * MSECS_PER_DAY + t, *pm2_5, *pm2_5 * 1.5 + 2});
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

// The minutes of recordings read apart, each with the interval its rows were written at.
struct RecordingMinutes {
    const RollupLevel* minutes;
    qint64 interval_msecs;
};

std::vector<Episode> episodes_of(const std::vector<RecordingMinutes>& parts, double threshold,
                                 const EpisodeCorrection& correct = {},
                                 qint64 rows_until = std::numeric_limits<qint64>::max()) {
    EpisodeFinder finder(PM2_5, threshold, OFFSET, correct);
    for (const RecordingMinutes& part : parts) {
        for (const RollupBucket& bucket : part.minutes->buckets) {
            finder.add(bucket, part.interval_msecs);
        }
    }
    return finder.finish(rows_until);
}

std::vector<Episode> episodes_of(const RecordingRollups& rollups, double threshold,
                                 const EpisodeCorrection& correct = {},
                                 qint64 rows_until = std::numeric_limits<qint64>::max()) {
    return episodes_of({{&rollups.level(RollupResolution::Minute), STEP_MSECS}}, threshold, correct,
                       rows_until);
}

double halved_less_5(double value) { return std::max(0.0, (value - 5) / 2); }

// The episodes of the rows, found plainly: every 10-minute interval with 7.5 minutes of rows
// judged by its (corrected) mean, runs at or above the threshold joined across gaps shorter than
// 30 minutes; exposure the sum of each interval's mean times its measured time.
std::vector<Episode> plain_episodes(const std::vector<Row>& rows, double threshold,
                                    const EpisodeCorrection& correct = {}) {
    const auto corrected = [&](double value) { return correct ? correct(value) : value; };
    struct Sums {
        double sum = 0;
        int count = 0;
        double mean() const { return sum / count; }
    };
    std::map<qint64, Sums> intervals;
    std::map<qint64, Sums> minutes;
    for (const Row& row : rows) {
        Sums& interval =
            intervals[row.msecs - (row.msecs + OFFSET * 1000) % EPISODE_INTERVAL_MSECS];
        interval.sum += row.pm2_5;
        ++interval.count;
        Sums& minute = minutes[row.msecs - row.msecs % MINUTE];
        minute.sum += row.pm2_5;
        ++minute.count;
    }
    std::vector<std::pair<qint64, qint64>> spans;
    for (const auto& [start, sums] : intervals) {
        if (sums.count * STEP_MSECS < 450'000 || corrected(sums.mean()) < threshold) continue;
        const qint64 end = start + EPISODE_INTERVAL_MSECS;
        if (!spans.empty() && start - spans.back().second < 30 * MINUTE) {
            spans.back().second = end;
        } else {
            spans.push_back({start, end});
        }
    }
    std::vector<Episode> episodes;
    for (const auto& [start, end] : spans) {
        Episode episode{start, end};
        double exposure = 0;
        for (auto at = intervals.lower_bound(start); at != intervals.lower_bound(end); ++at) {
            episode.measured_msecs += at->second.count * STEP_MSECS;
            exposure += corrected(at->second.mean()) * at->second.count * STEP_MSECS;
        }
        for (auto at = minutes.lower_bound(start); at != minutes.lower_bound(end); ++at) {
            episode.peak = std::max(episode.peak, corrected(at->second.mean()));
        }
        episode.mean = exposure / episode.measured_msecs;
        episode.exposure = exposure / MSECS_PER_HOUR;
        episodes.push_back(episode);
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
    void standard_days_and_clock_hours();
    void profiles_match_a_plain_grouping();
    void episodes_match_a_plain_computation_data();
    void episodes_match_a_plain_computation();
    void episodes_at_their_edges();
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

void PatternsTest::standard_days_and_clock_hours() {
    // 23:30 UTC on Sunday 5 July is 00:30 on Monday 6 July one hour east.
    const qint64 at = QDateTime(QDate(2026, 7, 5), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch();
    QCOMPARE(standard_date(at, OFFSET), QDate(2026, 7, 6));
    const LocalClock fixed(QTimeZone(static_cast<int>(OFFSET)));
    QCOMPARE(fixed.hour_of_day(at), 0);
    QCOMPARE(fixed.weekday(at), 0);
    const LocalClock utc(QTimeZone::utc());
    QCOMPARE(utc.weekday(at), 6);
    // Before 1970 the division must still round down.
    const qint64 old = QDateTime(QDate(1969, 12, 31), QTime(22, 0), Qt::UTC).toMSecsSinceEpoch();
    QCOMPARE(utc.hour_of_day(old), 22);
    QCOMPARE(utc.weekday(old), 2);  // a Wednesday
    // Berlin's clock across the change forward at 01:00 UTC on 29 March, then asked about a
    // time before it again: 01:30, 03:30, 01:30.
    const LocalClock berlin(QTimeZone("Europe/Berlin"));
    const qint64 change = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    QCOMPARE(berlin.hour_of_day(change - 1'800'000), 1);
    QCOMPARE(berlin.hour_of_day(change + 1'800'000), 3);
    QCOMPARE(berlin.hour_of_day(change - 1'800'000), 1);
    QCOMPARE(berlin.hour_of_day(at), 1);  // summer time: 01:30 on Monday
    QCOMPARE(berlin.weekday(at), 0);
}

void PatternsTest::profiles_match_a_plain_grouping() {
    const std::vector<HourlyMeans> hours = plain_hours(fixture_rows());
    const QTimeZone berlin("Europe/Berlin");
    // Per hour of day and per weekday of Berlin's clock, the valid hourly means, plainly.
    std::array<std::vector<double>, 24> by_hour;
    std::array<std::vector<double>, 24> by_hour_weekend;
    std::array<std::vector<double>, 7> by_weekday;
    for (const HourlyMeans& hour : hours) {
        if (!hour.valid[PM2_5]) continue;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(hour.start_msecs, berlin);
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
    const std::vector<ProfileBin> all = hour_of_day_profile(hours, SeriesSet::Atm, berlin);
    check(all, by_hour);
    check(hour_of_day_profile(hours, SeriesSet::Atm, berlin, DayKind::Weekends), by_hour_weekend);
    const std::vector<ProfileBin> week = weekday_profile(hours, SeriesSet::Atm, berlin);
    check(week, by_weekday);

    // The fixture's shape shows through, an hour later on the summer clock: the morning hours
    // of four days (the last day's too, though that day is not valid) at 08:00, the
    // half-measured 14:00 standard hour of the second day left out of 15:00.
    QCOMPARE(all[8].of(Pollutant::Pm2_5).hours, 4);
    QCOMPARE(all[15].of(Pollutant::Pm2_5).hours, 2);
    QCOMPARE(all[14].of(Pollutant::Pm2_5).hours, 3);
    QVERIFY(*all[8].of(Pollutant::Pm2_5).mean > *all[7].of(Pollutant::Pm2_5).mean + 20);
    // Thursday to Sunday; no Monday in it. Sunday's clock starts with Saturday's last standard
    // hour.
    QCOMPARE(by_weekday[0].size(), std::size_t{0});
    QCOMPARE(week[6].of(Pollutant::Pm2_5).hours, 13);
    // STD columns are not the ATM ones: PM10 is read from its own column.
    const ProfileStats pm10 = all[3].of(Pollutant::Pm10);
    QCOMPARE(*pm10.mean, *all[3].of(Pollutant::Pm2_5).mean * 1.5 + 2);

    // A year of a source at 18:00–19:00 of Berlin's clock, every day: all of it in hour 18,
    // summer and winter.
    std::vector<HourlyMeans> year;
    const qint64 first =
        QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(static_cast<int>(OFFSET)))
            .toMSecsSinceEpoch();
    for (qint64 start = first; start < first + 365 * MSECS_PER_DAY; start += MSECS_PER_HOUR) {
        HourlyMeans hour;
        hour.start_msecs = start;
        const bool source = QDateTime::fromMSecsSinceEpoch(start, berlin).time().hour() == 18;
        hour.means[PM2_5] = source ? 100 : 10;
        hour.valid[PM2_5] = true;
        year.push_back(hour);
    }
    const std::vector<ProfileBin> clock = hour_of_day_profile(year, SeriesSet::Atm, berlin);
    QCOMPARE(clock[18].of(Pollutant::Pm2_5).hours, 365);
    QCOMPARE(clock[18].of(Pollutant::Pm2_5).mean, std::optional<double>(100));
    QCOMPARE(clock[17].of(Pollutant::Pm2_5).mean, std::optional<double>(10));
}

void PatternsTest::episodes_match_a_plain_computation_data() {
    QTest::addColumn<double>("threshold");
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<int>("count");
    // Each day's morning, evenings 40 minutes apart (the fourth day ends at noon), ten minutes at
    // exactly 35.5 and the third day's two high intervals with no rows between. The lone row of
    // 300 does not cover its interval.
    QTest::newRow("at or above 35.5") << DEFAULT_EPISODE_THRESHOLD << false << 3 * 3 + 1 + 2;
    QTest::newRow("at or above 47") << 47.0 << false << 4 + 3 + 1;
    QTest::newRow("at or above 100") << 100.0 << false << 1;
    // Corrected to (x − 5) / 2: each morning's first 20 minutes and the third day's noon.
    QTest::newRow("corrected, at or above 35.5") << DEFAULT_EPISODE_THRESHOLD << true << 3 + 1 + 1;
}

void PatternsTest::episodes_match_a_plain_computation() {
    QFETCH(double, threshold);
    QFETCH(bool, corrected);
    QFETCH(int, count);
    const std::vector<Row> rows = fixture_rows();
    const EpisodeCorrection correct = corrected ? halved_less_5 : EpisodeCorrection();
    const std::vector<Episode> found = episodes_of(rollups_of(rows), threshold, correct);
    const std::vector<Episode> plain = plain_episodes(rows, threshold, correct);
    QCOMPARE(found.size(), std::size_t(count));
    QCOMPARE(found.size(), plain.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(hour_text(found[i].start_msecs), hour_text(plain[i].start_msecs));
        QCOMPARE(hour_text(found[i].end_msecs), hour_text(plain[i].end_msecs));
        QCOMPARE(found[i].measured_msecs, plain[i].measured_msecs);
        QCOMPARE(found[i].peak, plain[i].peak);
        QVERIFY(qAbs(found[i].mean - plain[i].mean) < 1e-9);
        QVERIFY(qAbs(found[i].exposure - plain[i].exposure) < 1e-9);
    }
}

void PatternsTest::episodes_at_their_edges() {
    const std::vector<Row> rows = fixture_rows();
    const RecordingRollups rollups = rollups_of(rows);
    const std::vector<Episode> episodes = episodes_of(rollups, DEFAULT_EPISODE_THRESHOLD);
    const auto at = [&](const char* start) {
        const auto found = std::find_if(episodes.begin(), episodes.end(), [&](const Episode& e) {
            return hour_text(e.start_msecs) == QLatin1String(start);
        });
        return found == episodes.end() ? std::optional<Episode>() : std::optional(*found);
    };
    // The morning peaks 20 minutes apart are one episode with the spike as its peak.
    const std::optional<Episode> morning = at("2026-07-02 07:00");
    QVERIFY(morning);
    QCOMPARE(hour_text(morning->end_msecs), QStringLiteral("2026-07-02 07:50"));
    QCOMPARE(morning->minutes(), 50);
    QCOMPARE(morning->peak, 200.0);
    // 19 minutes at 80, one at 200, 10 at 60, 20 of the 07:00 hour's level (4 + 3.5).
    const double mean = (19 * 80 + 200 + 10 * 60 + 20 * 7.5) / 50.0;
    QVERIFY(qAbs(morning->mean - mean) < 1e-9);
    QVERIFY(qAbs(morning->exposure - mean * 50 / 60) < 1e-9);
    QVERIFY(at("2026-07-02 19:00") && at("2026-07-02 20:10"));
    QCOMPARE(at("2026-07-02 20:10")->minutes(), 10);
    // A mean of exactly 35.5 is at the threshold, so high.
    QCOMPARE(at("2026-07-02 10:00")->mean, 35.5);
    // High 12:00–12:10 and 12:30–12:40, nothing between: 40 minutes, 20 of them measured, the
    // exposure that of the 20 minutes at 100.
    const std::optional<Episode> noon = at("2026-07-04 12:00");
    QVERIFY(noon);
    QCOMPARE(noon->minutes(), 40);
    QCOMPARE(noon->measured_minutes(), 20.0);
    QCOMPARE(noon->mean, 100.0);
    QVERIFY(qAbs(noon->exposure - 100.0 / 3) < 1e-9);
    // One 10-s row of 300 covers too little of its interval to be judged.
    QVERIFY(!at("2026-07-04 03:10"));

    // Rows that end 8 minutes into the first morning's interval: that interval is covered, but
    // while the rows have not reached its end it is open and not judged; once they do, it is.
    const qint64 morning_start = DAY0 + 7 * MSECS_PER_HOUR;
    for (const qint64 minutes : {8, 10}) {
        const std::vector<Row> part(rows.begin(),
                                    std::find_if(rows.begin(), rows.end(), [&](const Row& row) {
                                        return row.msecs >= morning_start + minutes * MINUTE;
                                    }));
        const RecordingRollups rolled = rollups_of(part);
        const qint64 rows_until = part.back().msecs + STEP_MSECS;
        const std::vector<Episode> found =
            episodes_of(rolled, DEFAULT_EPISODE_THRESHOLD, {}, rows_until);
        QCOMPARE(found.size(), std::size_t(minutes == 8 ? 0 : 1));
        const std::vector<Episode> closed = episodes_of(rolled, DEFAULT_EPISODE_THRESHOLD);
        QCOMPARE(closed.size(), std::size_t{1});
        QCOMPARE(closed[0].measured_minutes(), double(minutes));
    }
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
    const std::vector<Episode> apart =
        episodes_of({{&first.level(RollupResolution::Minute), STEP_MSECS},
                     {&second.level(RollupResolution::Minute), STEP_MSECS}},
                    DEFAULT_EPISODE_THRESHOLD);
    QCOMPARE(apart, episodes_of(rollups_of(rows), DEFAULT_EPISODE_THRESHOLD));

    // 4.5 minutes of 10-s rows at 40, then 5.5 of 1-s rows at 20: by time the interval's mean is
    // 29 (by rows it would be 21.5).
    std::vector<Row> slow;
    std::vector<Row> fast;
    for (qint64 t = 0; t < 270'000; t += STEP_MSECS) slow.push_back({DAY0 + t, 40, 0});
    for (qint64 t = 270'000; t < 10 * MINUTE; t += 1000) fast.push_back({DAY0 + t, 20, 0});
    const RecordingRollups ten_seconds = rollups_of(slow);
    const RecordingRollups one_second = rollups_of(fast);
    const std::vector<Episode> mixed =
        episodes_of({{&ten_seconds.level(RollupResolution::Minute), STEP_MSECS},
                     {&one_second.level(RollupResolution::Minute), 1000}},
                    25);
    QCOMPARE(mixed.size(), std::size_t{1});
    QCOMPARE(mixed[0].measured_msecs, 10 * MINUTE);
    QVERIFY(qAbs(mixed[0].mean - 29) < 1e-9);
    QVERIFY(qAbs(mixed[0].exposure - 29.0 / 6) < 1e-9);
    QCOMPARE(mixed[0].peak, 40.0);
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
    QCOMPARE(days_not_valid(calendar), 1);
    QCOMPARE(days_without_rows(calendar), 0);
    // Without the second day's rows, the calendar still spans four days, one of them empty.
    std::vector<CalendarDay> apart = calendar;
    apart.erase(apart.begin() + 1);
    QCOMPARE(days_without_rows(apart), 1);
    QCOMPARE(days_without_rows(std::vector<CalendarDay>{}), 0);
}

void PatternsTest::csv_headers_and_lines() {
    const std::vector<HourlyMeans> hours = plain_hours(fixture_rows());
    QBuffer profile;
    profile.open(QIODevice::WriteOnly);
    const QTimeZone zone(static_cast<int>(OFFSET));
    QVERIFY(write_hour_profile_csv(profile, hour_of_day_profile(hours, SeriesSet::Atm, zone)));
    QStringList lines = QString::fromUtf8(profile.data()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines[0], QStringLiteral("hour_of_day,hours,pm2_5_mean,pm2_5_p25,pm2_5_p75,pm10_mean,"
                                      "pm10_p25,pm10_p75"));
    QCOMPARE(lines[1].section(u',', 0, 1), QStringLiteral("0,4"));
    QCOMPARE(lines[24].section(u',', 0, 1), QStringLiteral("23,3"));
    QCOMPARE(lines[25], QStringLiteral("# uncorrected sensor values, indicative"));
    QVERIFY(lines[26].contains(QStringLiteral("by the local clock")));

    QBuffer weekly;
    weekly.open(QIODevice::WriteOnly);
    QVERIFY(write_weekday_profile_csv(weekly, weekday_profile(hours, SeriesSet::Atm, zone)));
    lines = QString::fromUtf8(weekly.data()).split(QStringLiteral("\r\n"));
    QVERIFY(lines[0].startsWith(QStringLiteral("weekday,hours,pm2_5_mean")));
    QCOMPARE(lines[1], QStringLiteral("Monday,0,,,,,,"));
    QCOMPARE(lines[7].section(u',', 0, 1), QStringLiteral("Sunday,12"));

    QBuffer episodes;
    episodes.open(QIODevice::WriteOnly);
    QVERIFY(write_episodes_csv(episodes,
                               episodes_of(rollups_of(fixture_rows()), DEFAULT_EPISODE_THRESHOLD),
                               QStringLiteral("corrected against a neighbour")));
    lines = QString::fromUtf8(episodes.data()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines[0], QStringLiteral("start,end,minutes,measured_minutes,peak_pm2_5,mean_pm2_5,"
                                      "exposure_ug_h_m3"));
    // Local time of Berlin, in summer time: 07:00 standard time is 08:00 there.
    const double mean = (19 * 80 + 200 + 10 * 60 + 20 * 7.5) / 50.0;
    QCOMPARE(lines[1],
             QStringLiteral("2026-07-02T08:00:00+02:00,2026-07-02T08:50:00+02:00,50,50.0,"
                            "200.0,%1,%2")
                 .arg(QString::number(mean, 'f', 1), QString::number(mean * 50 / 60, 'f', 1)));
    // The third day's noon: 40 minutes, 20 measured.
    QVERIFY(lines.contains(
        QStringLiteral("2026-07-04T13:00:00+02:00,2026-07-04T13:40:00+02:00,40,20.0,100.0,100.0,"
                       "33.3")));
    QCOMPARE(lines[lines.size() - 2], QStringLiteral("# corrected against a neighbour"));
}

QTEST_GUILESS_MAIN(PatternsTest)
#include "patterns_test.moc"
