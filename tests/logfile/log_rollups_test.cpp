// Rollups of a recording against a plain computation over the same rows, at every resolution:
// read whole, read in parts and joined, and read on as rows are appended. The cache gives back
// what was stored and believes nothing stale or damaged.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <map>

#include "airquality/period_sums.h"
#include "airquality/recording_scan.h"
#include "airquality/rollup_cache.h"
#include "airquality/sensor_health.h"
#include "logfile/log_row.h"

namespace {

// 90 seconds before 23:00, so with a row each second, row index 90 is the first in the next hour,
// and midnight follows 3690 seconds after the start.
const QDateTime START(QDate(2026, 7, 1), QTime(22, 58, 30));

// Per series: how many values, their sum, min and max; and the rows.
struct Plain {
    // Counts a row even when none of its six values is a number; `counts` holds the numbers per
    // column.
    qint64 rows = 0;
    std::array<qint64, 6> counts{};
    std::array<double, 6> sums{};
    std::array<double, 6> mins{};
    std::array<double, 6> maxs{};
};

// A value per row and column that wanders, with "-" and text now and then.
QString value_text(int row, int column) {
    // Neither "-" nor "ERR" converts to a number, so such a value adds to no count, sum, min or
    // max. Row 95, column 2 gives "-" (97 % 97), and row 47, column 2 gives "ERR" (329 + 2 = 331).
    if ((row + column) % 97 == 0) return QStringLiteral("-");
    if ((row * 7 + column) % 331 == 0) return QStringLiteral("ERR");
    // Whole numbers below 211, with a half added in column 2: row 1, column 2 is 23 + 0.5. Halves
    // of this size are exact in binary, so sums do not depend on the order of adding.
    return QString::number((row * 13 + column * 5) % 211 + (column == 2 ? 0.5 : 0));
}

// The same rows twice: as the bytes a log file would hold, and as times and values for the plain
// computation.
struct Rows {
    QByteArray text;
    std::vector<std::pair<qint64, std::array<QString, 6>>> rows;  // ms since the epoch, values
};

// `count` rows `step` seconds apart, with a jump of `gap_secs` after row `gap_after`.
Rows make_rows(int count, int step, int gap_after = -1, int gap_secs = 0, int first_index = 1,
               QDateTime start = START) {
    Rows made;
    QDateTime at = start;
    for (int i = 0; i < count; ++i) {
        PMReading reading;
        // The value depends on the row number, not on the loop index, so rows made later with a
        // higher `first_index` carry on the same sequence.
        for (int c = 0; c < 6; ++c) reading[c] = value_text(i + first_index, c);
        made.text += log_row_line(i + first_index, at, reading);
        made.rows.push_back({at.toMSecsSinceEpoch(), reading});
        // Adds elapsed seconds, so rows stay `step` apart while the wall clock jumps. The default
        // `gap_after` of -1 matches no index and leaves out the gap.
        at = at.addSecs(step + (i == gap_after ? gap_secs : 0));
    }
    return made;
}

// The reference result, keyed by bucket start in ms since the epoch. An interval without rows gets
// no entry, and the map keeps the starts in ascending order.
std::map<qint64, Plain> plain_rollup(const Rows& rows, qint64 interval_msecs, qint64 offset) {
    std::map<qint64, Plain> plain;
    for (const auto& [msecs, values] : rows.rows) {
        // Buckets begin at round times of the shifted clock. With an offset of 3600 s and a day as
        // interval, 84600000 (23:30 UTC) becomes 88200000, is cut to 86400000 and shifted back to
        // 82800000, which is 23:00 UTC. The remainder rounds down only for local times from zero
        // on.
        const qint64 local = msecs + offset * 1000;
        Plain& cell = plain[local - local % interval_msecs - offset * 1000];
        ++cell.rows;
        for (int c = 0; c < 6; ++c) {
            bool number = false;
            const double value = values[c].toDouble(&number);
            if (!number) continue;
            // The first number sets both min and max. The count must go up after these two lines,
            // or the initial 0.0 would take part in the comparison.
            cell.mins[c] = cell.counts[c] == 0 ? value : std::min(cell.mins[c], value);
            cell.maxs[c] = cell.counts[c] == 0 ? value : std::max(cell.maxs[c], value);
            ++cell.counts[c];
            cell.sums[c] += value;
        }
    }
    return plain;
}

// Walks both results in step, so the level's buckets must be in ascending order with none for an
// empty interval. The size check comes first because it keeps `expected` from running past the end
// of the map.
void compare_level(const RollupLevel& level, const Rows& rows, qint64 offset) {
    const std::map<qint64, Plain> plain = plain_rollup(rows, level.interval_msecs, offset);
    QCOMPARE(level.buckets.size(), plain.size());
    auto expected = plain.begin();
    for (const RollupBucket& bucket : level.buckets) {
        QCOMPARE(bucket.start_msecs, expected->first);
        QCOMPARE(qint64(bucket.rows), expected->second.rows);
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(qint64(bucket.counts[c]), expected->second.counts[c]);
            QCOMPARE(bucket.sums[c], expected->second.sums[c]);
            // Without a number in the column there is no min or max to hold the bucket to.
            if (bucket.counts[c] == 0) continue;
            QCOMPARE(double(bucket.mins[c]), expected->second.mins[c]);
            QCOMPARE(double(bucket.maxs[c]), expected->second.maxs[c]);
        }
        ++expected;
    }
}

// Each bucket's bytes hold exactly its rows' lines.
void compare_byte_ranges(const RollupLevel& level, const QByteArray& file_text) {
    // `first_byte` counts from the start of the file, so `file_text` must include the header line.
    // As many newlines as rows, and a start just after a newline, mean that the range cuts no line
    // and takes in no foreign one.
    for (const RollupBucket& bucket : level.buckets) {
        const QByteArray part = file_text.mid(bucket.first_byte, bucket.byte_count);
        QCOMPARE(qint64(part.count('\n')), qint64(bucket.rows));
        QVERIFY(bucket.first_byte == 0 || file_text[bucket.first_byte - 1] == '\n');
    }
}

// The mode decides what happens to existing content: WriteOnly alone empties the file, Append adds
// to it. The file closes on return, so the bytes are there for the scan that follows.
void write_file(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Sensor health of the file's rows fed one by one, as the cache keeps it: what the scan finds
// must be the same, read whole, in parts or read on.
QByteArray plain_health(const QString& path) {
    // Rows go in one at a time in file order. Callers compare the saved bytes, which covers the
    // whole stored state in one check.
    SensorHealthTracker health;
    for (const LogRecord& row : read_log_file(path).records) health.add(row);
    return health.save();
}

}  // namespace

// Tests that need files write them into a temporary folder of their own, so no test depends on
// another or on their order.
class LogRollupsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the table of a test by the suffix `_data` and runs the test once for each row
    // in it.
    void rollups_match_a_plain_computation_data();
    void rollups_match_a_plain_computation();
    void parts_joined_match_the_whole();
    void overlapping_buckets_of_a_range_data();
    void overlapping_buckets_of_a_range();
    void spacing_and_gap_threshold();
    void large_arrays_keep_their_contents();
    void cache_gives_back_what_was_stored();
    void stale_or_damaged_cache_is_not_believed_data();
    void stale_or_damaged_cache_is_not_believed();
};

void LogRollupsTest::rollups_match_a_plain_computation_data() {
    // The names here must match the QFETCH names, and each row below must give its values in this
    // order with these types.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("gap_after");
    QTest::addColumn<int>("gap_secs");
    QTest::addColumn<int>("appended");
    QTest::addColumn<QDateTime>("start");
    // The recording starts before an hour and a day (in standard time: 23:00 summer time is
    // 22:00 standard time in Berlin) and runs across them.
    QTest::newRow("1 s over an hour") << 7200 << 1 << -1 << 0 << 0 << START;
    // Row index 1500 falls on 23:23:30 and the next on 00:53:31, so the minutes 23:24 to 00:52
    // have no row and must get no bucket.
    QTest::newRow("1 s, a gap inside") << 4000 << 1 << 1500 << 5400 << 0 << START;
    // 30000 rows of 7 s cover a little over 58 hours. As 7 does not divide 60, minutes hold 8 or 9
    // rows by turns, and buckets start between rows.
    QTest::newRow("7 s over two days") << 30000 << 7 << -1 << 0 << 0 << START;
    // The first 3000 seconds end at about 23:48, so midnight falls into the appended rows and the
    // reading on has to open new buckets.
    QTest::newRow("1 s, rows appended while followed") << 3000 << 1 << -1 << 0 << 1700 << START;
    // Rows in wall-clock time, as the monitor writes them: 02:00-03:00 comes twice, and every
    // standard-time hour still holds its 360 rows.
    const QDateTime before_back(QDate(2026, 10, 25), QTime(0, 30));
    QTest::newRow("10 s, clocks go back") << 1800 << 10 << -1 << 0 << 0 << before_back;
    // Followed from the middle of the second pass on.
    QTest::newRow("10 s, clocks go back, appended in the second pass")
        << 1150 << 10 << -1 << 0 << 650 << before_back;
    // Five elapsed hours that run from 00:30 to nearly 06:30 on the wall clock, because 02:00 to
    // 03:00 is left out that day.
    QTest::newRow("10 s, clocks go forward")
        << 1800 << 10 << -1 << 0 << 0 << QDateTime(QDate(2026, 3, 29), QTime(0, 30));
}

// Scans the file, perhaps appends and scans on into the same objects, then compares the result
// with computations over all rows. An appended run must end up with what a single read would give.
void LogRollupsTest::rollups_match_a_plain_computation() {
    QFETCH(int, count);
    QFETCH(int, step);
    QFETCH(int, gap_after);
    QFETCH(int, gap_secs);
    QFETCH(int, appended);
    QFETCH(QDateTime, start);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm_log_20260701_225830.txt"));
    const Rows rows = make_rows(count + appended, step, gap_after, gap_secs, 1, start);
    // An estimate by share of bytes. Lines differ in length, so this lands near row `count`, not
    // exactly on it; without appended rows it is the full size and the cut takes in the whole
    // text.
    const qsizetype first_part = rows.text.size() * count / (count + appended);
    // The first read sees the first rows and half a line of the next.
    const qsizetype cut = rows.text.lastIndexOf('\n', first_part) + 1 + (appended > 0 ? 20 : 0);
    write_file(path, log_header_line() + rows.text.left(cut), QIODevice::WriteOnly);

    // The scan and the plain computation must get the same offset, since both place bucket starts
    // by it.
    const qint64 offset = standard_offset_secs();
    ScannedRecording scanned = scan_recording(path, offset);
    QVERIFY(!scanned.error);
    if (appended > 0) {
        // Starts in the middle of the line that was cut, so the file now holds the same bytes as
        // if written at once.
        write_file(path, rows.text.mid(cut), QIODevice::Append);
        QFile file(path);
        const ScanOutcome more =
            scan_log_part(file, scanned.end_offset, -1, scanned.rollups, scanned.health);
        QVERIFY(!more.error);
        scanned.end_offset = more.end_offset;
    }
    QCOMPARE(scanned.rollups.rows, qint64(rows.rows.size()));
    // The half line must not have been counted as a bad row in the first read, and reading on must
    // take it up whole from `end_offset`.
    QCOMPARE(scanned.rollups.skipped_rows, qint64(0));
    for (const RollupLevel& level : scanned.rollups.levels) {
        compare_level(level, rows, offset);
        compare_byte_ranges(level, log_header_line() + rows.text);
    }
    QCOMPARE(scanned.health.save(), plain_health(path));
}

void LogRollupsTest::parts_joined_match_the_whole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm_log_20260701_225830.txt"));
    // Across the hour that comes twice: a part that starts in its second pass places its rows
    // there by the rows before it.
    const Rows rows = make_rows(20000, 1, -1, 0, 1, QDateTime(QDate(2026, 10, 25), QTime(1, 50)));
    // The last line is no log row: it must be counted as skipped and leave the buckets and the
    // health as they are.
    write_file(path, log_header_line() + rows.text + "not a row\n", QIODevice::WriteOnly);
    const qint64 offset = standard_offset_secs();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Split into even thirds, the second part would begin near row 6667, which is 111 minutes
    // after 01:50 and so 02:41 in the second pass.
    const std::vector<qint64> starts = log_part_starts(file, file.size(), 3, 64 * 1024);
    QCOMPARE(starts.size(), std::size_t(3));
    RecordingRollups joined(offset);
    SensorHealthTracker health;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        RecordingRollups part(offset);
        SensorHealthTracker part_health;
        // Each part ends where the next begins, so no row is read twice or lost; -1 lets the last
        // part run to the end of the file.
        const qint64 end = i + 1 < starts.size() ? starts[i + 1] : -1;
        QVERIFY(!scan_log_part(file, starts[i], end, part, part_health).error);
        // Parts have to be joined in file order. Each was scanned into fresh objects, knowing
        // nothing of the others' results.
        joined.append(part);
        if (i == 0) {
            health = part_health;
        } else {
            health.join(part_health);
        }
    }
    QCOMPARE(joined.rows, qint64(rows.rows.size()));
    QCOMPARE(joined.skipped_rows, qint64(1));
    QCOMPARE(joined.spacing.interval_msecs(), qint64(1000));
    for (const RollupLevel& level : joined.levels) compare_level(level, rows, offset);
    QCOMPARE(health.save(), plain_health(path));
}

// Both ends of the range are inclusive, while the result is half open: `first` is the first index
// that overlaps and `last` is one past the final one. Without overlap both are equal and give the
// place where the range would lie, as 3 and 3 for the hole from 140 to 159.
void LogRollupsTest::overlapping_buckets_of_a_range_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Buckets of 10 ms starting at 100, 120, 130 and 160.
    QTest::newRow("before all") << qint64(0) << qint64(99) << 0 << 0;
    QTest::newRow("after all") << qint64(170) << qint64(900) << 4 << 4;
    QTest::newRow("all of them") << qint64(0) << qint64(900) << 0 << 4;
    QTest::newRow("inside the first") << qint64(105) << qint64(106) << 0 << 1;
    QTest::newRow("end of one to start of another") << qint64(109) << qint64(130) << 0 << 3;
    QTest::newRow("in a hole") << qint64(145) << qint64(150) << 3 << 3;
    QTest::newRow("from the middle on") << qint64(125) << qint64(900) << 1 << 4;
    QTest::newRow("up to the middle") << qint64(0) << qint64(125) << 0 << 2;
}

void LogRollupsTest::overlapping_buckets_of_a_range() {
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    RollupLevel level;
    level.interval_msecs = 10;
    for (const qint64 start : {100, 120, 130, 160}) {
        RollupBucket bucket;
        bucket.start_msecs = start;
        level.buckets.push_back(bucket);
    }
    const auto [first, last] = level.overlapping(from, to);
    // QTEST looks up the expected value in the table by column name, so these two columns need no
    // QFETCH.
    QTEST(int(first), "first");
    QTEST(int(last), "last");
}

void LogRollupsTest::spacing_and_gap_threshold() {
    SpacingEstimate spacing;
    QCOMPARE(spacing.interval_msecs(), qint64(0));
    // The steps are 5000, 5000, 6000, 4000, 180000 and 5000 ms. Their mean is about 34167, so the
    // estimate must follow the usual step and not be pulled up by one long gap.
    const std::vector<qint64> times{0, 5000, 10000, 16000, 20000, 200000, 205000};
    for (std::size_t i = 1; i < times.size(); ++i) spacing.add(times[i - 1], times[i]);
    QCOMPARE(spacing.interval_msecs(), qint64(5000));
    // Three times the interval at 1 s and 5 s, but a more generous limit for short intervals: 500
    // ms gives 2500, not 1500.
    QCOMPARE(gap_threshold_msecs(1000), qint64(3000));
    QCOMPARE(gap_threshold_msecs(5000), qint64(15000));
    QCOMPARE(gap_threshold_msecs(500), qint64(2500));
}

// Arrays of 2 MB and more are mapped apart, in huge pages: what they hold survives growing from
// the heap into a mapping and back, and a mapping starts on a 2 MB boundary.
void LogRollupsTest::large_arrays_keep_their_contents() {
    constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    // Derives the content from the index, so the expected bucket can be made again later without
    // keeping a second array.
    const auto bucket_of = [](std::size_t i) {
        RollupBucket bucket;
        bucket.start_msecs = static_cast<qint64>(i) * 60'000;
        bucket.rows = static_cast<quint32>(i);
        bucket.sums[5] = static_cast<double>(i) / 2;
        return bucket;
    };
    std::vector<RollupBucket, LargePageAllocator<RollupBucket>> buckets;
    const std::size_t count = 3 * HUGE_PAGE / sizeof(RollupBucket);
    // Added one at a time without reserving, so the array is moved several times on its way from a
    // few bytes to about 6 MB.
    for (std::size_t i = 0; i < count; ++i) buckets.push_back(bucket_of(i));
    QCOMPARE(reinterpret_cast<std::uintptr_t>(buckets.data()) % HUGE_PAGE, std::uintptr_t(0));
    // Mismatches are counted and checked once, instead of running several checks for each bucket.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const RollupBucket& bucket = buckets[i];
        const RollupBucket expected = bucket_of(i);
        if (bucket.start_msecs != expected.start_msecs || bucket.rows != expected.rows ||
            bucket.sums[5] != expected.sums[5]) {
            ++wrong;
        }
    }
    QCOMPARE(wrong, std::size_t(0));
    // Resizing alone keeps the large array; it is shrink_to_fit that asks for a small one and
    // moves the 100 remaining buckets into it.
    buckets.resize(100);
    buckets.shrink_to_fit();
    QCOMPARE(buckets.back().start_msecs, bucket_of(99).start_msecs);
    QCOMPARE(buckets.back().sums[5], bucket_of(99).sums[5]);
}

void LogRollupsTest::cache_gives_back_what_was_stored() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm_log_20260701_225830.txt"));
    const Rows rows = make_rows(5000, 1, 2000, 900);
    write_file(path, log_header_line() + rows.text, QIODevice::WriteOnly);
    const qint64 offset = standard_offset_secs();
    const ScannedRecording scanned = scan_recording(path, offset);
    const auto key = rollup_cache_key(path, offset);
    QVERIFY(key);
    // The folder does not exist yet, so storing the entry has to create it.
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QVERIFY(!save_rollup_cache(cache, *key, scanned));

    const std::optional<ScannedRecording> loaded = load_rollup_cache(cache, *key);
    QVERIFY(loaded);
    QCOMPARE(loaded->end_offset, scanned.end_offset);
    QCOMPARE(loaded->rollups.rows, scanned.rollups.rows);
    QCOMPARE(loaded->rollups.spacing.interval_msecs(), qint64(1000));
    // Held against the rows themselves and not only against the scan, so the buckets must be right
    // as well as unchanged.
    for (const RollupLevel& level : loaded->rollups.levels) compare_level(level, rows, offset);
    QCOMPARE(loaded->health.save(), scanned.health.save());
}

void LogRollupsTest::stale_or_damaged_cache_is_not_believed_data() {
    // The word selects a branch in the test. The first three changes make the key differ from the
    // one stored; the last three alter the entry and leave the key alone.
    QTest::addColumn<QString>("change");
    QTest::newRow("recording grew") << "grow";
    QTest::newRow("recording touched") << "touch";
    QTest::newRow("other time zone offset") << "offset";
    QTest::newRow("a byte flipped") << "flip";
    QTest::newRow("cut short") << "truncate";
    QTest::newRow("more minutes claimed than stored") << "count";
}

void LogRollupsTest::stale_or_damaged_cache_is_not_believed() {
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pm_log_20260701_225830.txt"));
    const Rows rows = make_rows(3000, 1);
    write_file(path, log_header_line() + rows.text, QIODevice::WriteOnly);
    const qint64 offset = standard_offset_secs();
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const auto stored_key = rollup_cache_key(path, offset);
    QVERIFY(!save_rollup_cache(cache, *stored_key, scan_recording(path, offset)));
    // Shows that the entry loads before the change, so the refusal at the end can only come from
    // the change.
    QVERIFY(load_rollup_cache(cache, *stored_key));

    RollupCacheKey key = *stored_key;
    const QString entry = rollup_cache_file(cache, key.path);
    QFile file(entry);
    if (change == "grow") {
        // Continues the recording by one row: number 3001, one second after row 3000.
        write_file(path, make_rows(1, 1, -1, 0, 3001, START.addSecs(3000)).text, QIODevice::Append);
        key = *rollup_cache_key(path, offset);
    } else if (change == "touch") {
        QFile recording(path);
        QVERIFY(recording.open(QIODevice::ReadWrite));
        // Content and size stay the same; only the modification time moves, so that alone must
        // make the key differ.
        QVERIFY(recording.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                      QFileDevice::FileModificationTime));
        key = *rollup_cache_key(path, offset);
    } else if (change == "offset") {
        key.offset_secs += 3600;
    } else if (change == "flip") {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() / 2));
        char byte = 0;
        QVERIFY(file.getChar(&byte));
        // Reading the byte moved the position on by one, so it has to go back before writing. The
        // xor changes a single bit and leaves the file size as it was.
        QVERIFY(file.seek(file.size() / 2));
        QVERIFY(file.putChar(static_cast<char>(byte ^ 0x10)));
    } else if (change == "truncate") {
        QVERIFY(file.resize(file.size() - 9));
    } else if (change == "count") {
        // Gigabytes of buckets claimed by an entry of a few hundred kilobytes.
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 minute = ROLLUP_INTERVAL_MSECS[0];
        // Finds the first place where the interval of the finest level is stored, as 8 bytes in
        // this machine's byte order. The 8 bytes after it are taken to be the bucket count, so a
        // change of the entry's layout must be followed here.
        const qsizetype at =
            file.readAll().indexOf(QByteArrayView(reinterpret_cast<const char*>(&minute), 8));
        QVERIFY(at > 0);
        const quint64 count = quint64(1) << 25;
        // readAll left the position at the end of the file, so the write needs a seek first. The
        // claimed count is 33554432.
        QVERIFY(file.seek(at + 8));
        QCOMPARE(file.write(reinterpret_cast<const char*>(&count), 8), qint64(8));
    }
    // Writes out what is still buffered, so that loading sees the changed entry; for a file that
    // was not opened it does nothing.
    file.close();
    QVERIFY(!load_rollup_cache(cache, key));
}

// Runs on QCoreApplication and so needs no display. The include below is needed because a class
// with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(LogRollupsTest)
#include "log_rollups_test.moc"
