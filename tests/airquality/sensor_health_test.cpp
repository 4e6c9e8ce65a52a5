/*
 * Feeds made-up sensor rows to SensorHealthTracker and compares the episodes it reports with short
 * texts such as "gap 19-23 rows 0". Feed lays the rows out on a clock that starts at second 0, and
 * each data row pairs them with the texts expected. The main test runs them through one tracker,
 * then through two trackers split at many points, saved, restored and joined, which must agree.
 * The other tests cover range summaries, forgetting and refused saved bytes.
 */
#include "airquality/sensor_health.h"

#include <QTest>

namespace {

// A row `secs` after the start; `values` of six, where a negative value stands for "-".
LogRecord row(qint64 secs, std::array<double, 6> values) {
    LogRecord record;
    record.msecs_since_epoch = secs * 1000;
    for (int i = 0; i < 6; ++i) {
        // Zero is a real number here; only a value below zero becomes Missing, paired with NaN.
        record.kinds[i] = values[i] < 0 ? LogFieldKind::Missing : LogFieldKind::Number;
        record.values[i] = values[i] < 0 ? std::nan("") : values[i];
    }
    return record;
}

// Sensible readings that change with every row.
std::array<double, 6> fine(qint64 i) {
    // v cycles through 5 to 11, so neighbouring rows differ, and v < v + 2 < v + 4 keeps both
    // groups of three in size order.
    const double v = 5 + i % 7;
    return {v, v + 2, v + 4, v, v + 2, v + 4};
}

struct Feed {
    QList<LogRecord> rows;
    qint64 next_secs = 0;
    // `count` rows at `interval` seconds apart, values from `values(i)`.
    template <typename Values>
    Feed& add(int count, qint64 interval, Values values) {
        for (int i = 0; i < count; ++i) {
            // The index is the row's place in the whole feed, not in this call, so fine() keeps
            // its cycle across several calls.
            rows.append(row(next_secs, values(rows.size())));
            // The clock also moves on after the last row, so a pause adds to one interval: 20
            // rows, then pause(3), puts the next row at 23, 4 s after the one at 19.
            next_secs += interval;
        }
        return *this;
    }
    Feed& pause(qint64 secs) {
        next_secs += secs;
        return *this;
    }
};

QString episode_text(const HealthEpisode& e) {
    return QStringLiteral("%1 %2-%3 rows %4")
        .arg(health_finding_key(e.kind))
        .arg(e.first_msecs / 1000)
        .arg(e.end_msecs / 1000)
        .arg(e.rows);
}

// The episodes found, in time order.
QStringList episode_texts(const SensorHealthTracker& tracker) {
    // Sorts a copy, so the expected texts do not depend on the order in which the tracker lists
    // its episodes.
    QList<HealthEpisode> episodes = tracker.episodes();
    std::sort(episodes.begin(), episodes.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first_msecs, a.end_msecs) < std::tie(b.first_msecs, b.end_msecs);
    });
    QStringList texts;
    for (const HealthEpisode& episode : episodes) texts.append(episode_text(episode));
    return texts;
}

}  // namespace

class SensorHealthTest : public QObject {
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void range_summary_clips_episodes();
    void forgotten_episodes_leave_the_list();
    void damaged_saved_state_is_refused();
};

void SensorHealthTest::findings_data() {
    QTest::addColumn<QList<LogRecord>>("rows");
    QTest::addColumn<QStringList>("episodes");
    const auto same = [](qint64) { return std::array<double, 6>{3, 5, 9, 3, 5, 9}; };
    const auto zeros = [](qint64) { return std::array<double, 6>{}; };
    QTest::newRow("fine rows") << Feed().add(100, 1, fine).rows << QStringList();
    QTest::newRow("PM1.0 above PM2.5 for three rows")
        << Feed()
               .add(10, 1, fine)
               .add(3, 1, [](qint64) { return std::array<double, 6>{8, 6, 9, 5, 6, 9}; })
               .add(10, 1, fine)
               .rows
        << QStringList{"size_order 10-12 rows 3"};
    // Only the second group is out of order: index 4 (10) exceeds index 5 (9).
    QTest::newRow("PM2.5 above PM10 in ATM only")
        << Feed()
               .add(10, 1, fine)
               .add(1, 1, [](qint64) { return std::array<double, 6>{5, 6, 9, 5, 10, 9}; })
               .add(10, 1, fine)
               .rows
        << QStringList{"size_order 10-10 rows 1"};
    // 601 rows one second apart span 600 s, from 10 to 610; the 600 rows of the next case span
    // only 599 s.
    QTest::newRow("unchanged for 10 min")
        << Feed().add(10, 1, fine).add(601, 1, same).add(5, 1, fine).rows
        << QStringList{"unchanged 10-610 rows 601"};
    QTest::newRow("unchanged for a second less")
        << Feed().add(10, 1, fine).add(600, 1, same).add(5, 1, fine).rows << QStringList();
    QTest::newRow("zeros are clean air, not a stuck sensor")
        << Feed().add(10, 1, fine).add(900, 1, zeros).add(5, 1, fine).rows << QStringList();
    QTest::newRow("a gap past three intervals")
        << Feed().add(20, 1, fine).pause(3).add(20, 1, fine).rows
        << QStringList{"gap 19-23 rows 0"};
    QTest::newRow("a gap among the first rows")
        << Feed().add(3, 1, fine).pause(5).add(20, 1, fine).rows << QStringList{"gap 2-8 rows 0"};
    QTest::newRow("three intervals are no gap")
        << Feed().add(20, 1, fine).pause(2).add(20, 1, fine).rows << QStringList();
    // The limit follows the row interval: 190 to 221 is 31 s and counts, 411 to 441 is exactly 30
    // s and does not.
    QTest::newRow("10-s rows: a gap past 30 s")
        << Feed().add(20, 10, fine).pause(21).add(20, 10, fine).pause(20).add(5, 10, fine).rows
        << QStringList{"gap 190-221 rows 0"};
    QTest::newRow("rows with -")
        << Feed()
               .add(10, 1, fine)
               .add(2, 1, [](qint64) { return std::array<double, 6>{-1, -1, -1, -1, -1, -1}; })
               .add(5, 1, fine)
               .add(1, 1, [](qint64) { return std::array<double, 6>{5, 6, 9, -1, 6, 9}; })
               .rows
        << QStringList{"missing 10-11 rows 2", "missing 17-17 rows 1"};
    // Each run spans 399 s, too short to report; counted as one, 10 to 819 would be 809 s and show
    // up as unchanged.
    QTest::newRow("a gap ends an unchanged run")
        << Feed().add(10, 1, fine).add(400, 1, same).pause(10).add(400, 1, same).rows
        << QStringList{"gap 409-420 rows 0"};
}

void SensorHealthTest::findings() {
    QFETCH(QList<LogRecord>, rows);
    QFETCH(QStringList, episodes);
    SensorHealthTracker tracker;
    for (const LogRecord& record : rows) tracker.add(record);
    QCOMPARE(episode_texts(tracker), episodes);

    // A file read in parts, each part tracked apart and joined, finds the same, wherever it is
    // cut; so does a tracker saved and restored halfway.
    for (qsizetype cut = 1; cut < rows.size(); cut += std::max<qsizetype>(1, rows.size() / 97)) {
        SensorHealthTracker first;
        SensorHealthTracker second;
        // A cut can fall inside a gap: with 3 rows before a gap from 2 to 8, neither part sees
        // both ends, so only join() can find it.
        for (qsizetype i = 0; i < rows.size(); ++i) (i < cut ? first : second).add(rows[i]);
        SensorHealthTracker restored;
        QVERIFY(restored.restore(first.save()));
        restored.join(second);
        QVERIFY2(episode_texts(restored) == episodes, qPrintable(QString::number(cut)));
    }
}

void SensorHealthTest::range_summary_clips_episodes() {
    const QList<HealthEpisode> episodes{
        {HealthFinding::Missing, 100'000, 110'000, 10},
        {HealthFinding::Missing, 200'000, 205'000, 5},
        {HealthFinding::Gap, 150'000, 160'000, 0},
        {HealthFinding::Missing, 400'000, 401'000, 1},
    };
    // The first Missing episode is clipped to 105-110 s, giving 5 s, but its 10 rows count in
    // full, hence 15 rows; the one at 400 s is out of range.
    const auto summaries = summarise_health(episodes, 105'000, 300'000);
    QCOMPARE(summaries[int(HealthFinding::Missing)],
             (HealthSummary{2, 15, 5'000 + 5'000, qint64(105'000)}));
    QCOMPARE(summaries[int(HealthFinding::Gap)], (HealthSummary{1, 0, 10'000, qint64(150'000)}));
    QCOMPARE(summaries[int(HealthFinding::Unchanged)], HealthSummary{});
}

void SensorHealthTest::forgotten_episodes_leave_the_list() {
    SensorHealthTracker tracker;
    Feed feed;
    // Rows fall at 0-9, 15-24 and 30-39 s, so the gaps are 9-15 and 24-30; only the first has
    // ended by 20 s.
    feed.add(10, 1, fine).pause(5).add(10, 1, fine).pause(5).add(10, 1, fine);
    for (const LogRecord& record : feed.rows) tracker.add(record);
    QCOMPARE(tracker.episodes().size(), 2);
    tracker.forget_before(20'000);
    QCOMPARE(tracker.episodes().size(), 1);
    QCOMPARE(tracker.episodes()[0].first_msecs, 24'000);
    QCOMPARE(tracker.spacing().interval_msecs(), 1000);
}

void SensorHealthTest::damaged_saved_state_is_refused() {
    SensorHealthTracker tracker;
    Feed feed;
    feed.add(10, 1, fine).pause(5).add(10, 1, fine);
    for (const LogRecord& record : feed.rows) tracker.add(record);
    const QByteArray saved = tracker.save();
    SensorHealthTracker restored;
    QVERIFY(!restored.restore(saved.left(saved.size() - 1)));
    QVERIFY(!restored.restore(saved + 'x'));
    // The length is unchanged here, so a size check alone would not refuse it.
    QVERIFY(!restored.restore(QByteArray(1, char(9)) + saved.mid(1)));
    QVERIFY(restored.episodes().isEmpty());
    QVERIFY(restored.restore(saved));
    QCOMPARE(restored.episodes(), tracker.episodes());
}

QTEST_GUILESS_MAIN(SensorHealthTest)
#include "sensor_health_test.moc"
