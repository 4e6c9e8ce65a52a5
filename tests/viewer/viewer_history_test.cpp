// A folder as a history: what is counted and drawn (the rollups' numbers and the breaks of the
// line, not pixels) for a table of folders; a recording followed as the monitor appends to it; a
// recording that starts while the folder is open; what is drawn, summed and judged while
// following, next to a fresh pass; a cache that went bad; a load cut short; the chart painted again
// when, and only when, a followed row changes what it shows.
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "airquality/rollup_cache.h"
#include "logfile/log_file_append.h"
#include "logfile/log_row.h"
#include "viewer/air_quality_figures.h"
#include "viewer/history_model.h"
#include "viewer/history_points.h"
#include "viewer/log_chart.h"

namespace {

constexpr int WAIT_MS = 15000;
const QDateTime START(QDate(2026, 12, 10), QTime(8, 0, 0));

// One recording of a folder: `rows` rows a second apart from `start`, with a jump of `gap_secs`
// after row `gap_after`; or, with `garbage`, a file named like a recording that is not a log.
struct RecordingFixture {
    QDateTime start;
    int rows = 0;
    int gap_after = -1;
    int gap_secs = 0;
    bool garbage = false;
};
using Folder = QList<RecordingFixture>;

PMReading reading_of(int value) {
    const QString text = QString::number(value);
    return {text, text, text, QString::number(value + 1), text, text};
}

QByteArray rows_text(const RecordingFixture& recording, int first_index = 1) {
    QByteArray text;
    QDateTime at = recording.start;
    for (int i = 0; i < recording.rows; ++i) {
        text += log_row_line(first_index + i, at, reading_of((first_index + i) % 50));
        at = at.addSecs(1 + (i == recording.gap_after ? recording.gap_secs : 0));
    }
    return text;
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void write_folder(const QTemporaryDir& dir, const Folder& folder) {
    for (const RecordingFixture& recording : folder) {
        const QString path = dir.filePath(log_file_name(recording.start));
        write_file(path, recording.garbage ? QByteArray("just some notes\n")
                                           : log_header_line() + rows_text(recording));
    }
}

// Points of a lane that break the line: every series is NaN there.
int breaks_in(const LanePoints& lane) {
    int breaks = 0;
    for (std::size_t i = 0; i < lane.keys.size(); ++i) {
        bool all_nan = true;
        for (const auto& values : lane.values) all_nan = all_nan && std::isnan(values[i]);
        breaks += all_nan ? 1 : 0;
    }
    return breaks;
}

void open_and_wait(HistoryModel& model, const QString& path) {
    QSignalSpy finished(&model, &HistoryModel::loading_finished);
    model.open(path);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WAIT_MS);
}

// Rows per the hourly rollups of a recording: must be all of its rows.
qint64 rows_in_hours(const HistoryRecording& recording) {
    qint64 rows = 0;
    for (const RollupBucket& hour : recording.rollups.level(RollupResolution::Hour).buckets) {
        rows += hour.rows;
    }
    return rows;
}

// The same points, a break (NaN) matching a break.
bool same_points(const std::vector<LanePoints>& a, const std::vector<LanePoints>& b) {
    const auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](double p, double q) {
            return p == q || (std::isnan(p) && std::isnan(q));
        });
    };
    if (a.size() != b.size()) return false;
    for (std::size_t lane = 0; lane < a.size(); ++lane) {
        if (!same(a[lane].keys, b[lane].keys)) return false;
        for (int s = 0; s < SERIES_COUNT; ++s) {
            if (!same(a[lane].values[s], b[lane].values[s])) return false;
        }
    }
    return true;
}

}  // namespace

Q_DECLARE_METATYPE(Folder)

class ViewerHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void folder_data();
    void folder();
    void follows_rows_the_monitor_appends();
    void reads_a_shrunk_file_again_from_its_start();
    void picks_up_a_recording_that_starts();
    void followed_figures_match_a_fresh_pass();
    void bad_cache_is_rebuilt();
    void cancelled_load_reports_nothing();
    void paints_a_followed_row_when_it_shows();

private:
    QTemporaryDir cache_;
};

void ViewerHistoryTest::init() {
    // Each test reads its recordings anew unless it fills the cache itself.
    qputenv("XDG_CACHE_HOME", cache_.path().toUtf8());
    QDir(rollup_cache_folder()).removeRecursively();
}

void ViewerHistoryTest::folder_data() {
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<int>("recordings");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("breaks");  // in lane 0, drawn whole
    QTest::addColumn<int>("skipped_files");
    QTest::addColumn<int>("overlapping");
    QTest::newRow("three recordings with gaps between them")
        << Folder{{START, 3600}, {START.addSecs(7200), 1800}, {START.addSecs(14400), 600}} << 3 << 1
        << 2 << 0 << 0;
    QTest::newRow("a gap inside one file")
        << Folder{{START, 5000, 2000, 3000}} << 1 << 1 << 1 << 0 << 0;
    QTest::newRow("a file that is not a log")
        << Folder{{START, 3000}, {START.addSecs(-600), 0, -1, 0, true}} << 1 << 1 << 0 << 1 << 0;
    QTest::newRow("two overlapping recordings")
        << Folder{{START, 3600}, {START.addSecs(1800), 3600}} << 2 << 2 << 0 << 0 << 2;
}

void ViewerHistoryTest::folder() {
    QFETCH(Folder, folder);
    QFETCH(int, recordings);
    QFETCH(int, lanes);
    QFETCH(int, breaks);
    QFETCH(int, skipped_files);
    QFETCH(int, overlapping);
    QTemporaryDir dir;
    write_folder(dir, folder);
    HistoryModel model;
    open_and_wait(model, dir.path());

    const History& history = model.history();
    QCOMPARE(static_cast<int>(history.recordings().size()), recordings);
    QCOMPARE(history.lane_count(), lanes);
    QCOMPARE(static_cast<int>(model.skipped_files().size()), skipped_files);
    QCOMPARE(static_cast<int>(history.overlapping_names().size()), overlapping);
    qint64 expected_rows = 0;
    for (const RecordingFixture& recording : folder) expected_rows += recording.rows;
    QCOMPARE(history.rows(), expected_rows);
    for (const auto& recording : history.recordings()) {
        QCOMPARE(rows_in_hours(*recording), recording->rollups.rows);
    }
    // The newest recording is the one followed.
    QCOMPARE(model.followed_path(), history.newest()->path);

    // Drawn whole from the minute rollups, and zoomed in on the rows themselves: the line
    // breaks at every gap and between recordings, and nowhere else.
    const TimeSpan span = *history.span();
    RawRowCache raw_rows;
    for (const int columns : {1000, 20000}) {
        const std::vector<LanePoints> points = history_points(
            history, span.first_msecs / 1000.0, span.last_msecs / 1000.0, columns, raw_rows);
        QCOMPARE(static_cast<int>(points.size()), lanes);
        QCOMPARE(breaks_in(points[0]), breaks);
        for (const LanePoints& lane : points) QVERIFY(!lane.keys.empty());
    }
    // Hourly sums for the air-quality figures come from the same rollups.
    qint64 hourly_rows = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        for (const PeriodSums& hour :
             model.hourly_sums(span.first_msecs - MSECS_PER_HOUR, span.last_msecs, lane)) {
            hourly_rows += hour.rows;
            QCOMPARE(hour.counts[0], hour.rows);
        }
    }
    QCOMPARE(hourly_rows, expected_rows);
}

void ViewerHistoryTest::follows_rows_the_monitor_appends() {
    QTemporaryDir home;
    const QString path = home.filePath(log_file_name(START));
    write_file(path, log_header_line() + rows_text({START, 3}));
    HistoryModel model;
    open_and_wait(model, path);
    QCOMPARE(model.history().rows(), qint64(3));

    for (int i = 4; i <= 6; ++i) {
        QVERIFY(
            append_log_row(path, log_row_line(i, START.addSecs(i - 1), reading_of(i))).row_written);
    }
    QTRY_COMPARE_WITH_TIMEOUT(model.history().rows(), qint64(6), WAIT_MS);
    const HistoryRecording& recording = *model.history().recordings().front();
    const RollupBucket& minute = recording.rollups.level(RollupResolution::Minute).buckets.back();
    QCOMPARE(minute.sums[0], 1.0 + 2 + 3 + 4 + 5 + 6);
    QCOMPARE(minute.maxs[3], 7.0f);

    // A row written in two pieces counts once, whole, when its line feed arrives.
    const QByteArray torn = log_row_line(7, START.addSecs(6), reading_of(7));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append | QIODevice::Unbuffered));
    QCOMPARE(file.write(torn.left(torn.size() / 2)), torn.size() / 2);
    QTest::qWait(1500);
    QCOMPARE(model.history().rows(), qint64(6));
    QCOMPARE(model.history().skipped_rows(), qint64(0));
    QCOMPARE(file.write(torn.mid(torn.size() / 2)), torn.size() - torn.size() / 2);
    QTRY_COMPARE_WITH_TIMEOUT(model.history().rows(), qint64(7), WAIT_MS);

    // A malformed row is skipped and counted; the rows after it still come.
    QCOMPARE(file.write("8\t2026-12-10\t08:00:07\t1\t2\n"), qint64(26));
    QVERIFY(append_log_row(path, log_row_line(9, START.addSecs(8), reading_of(9))).row_written);
    QTRY_COMPARE_WITH_TIMEOUT(model.history().rows(), qint64(8), WAIT_MS);
    QCOMPARE(model.history().skipped_rows(), qint64(1));
}

void ViewerHistoryTest::reads_a_shrunk_file_again_from_its_start() {
    QTemporaryDir home;
    const QString path = home.filePath(log_file_name(START));
    write_file(path, log_header_line() + rows_text({START, 4}));
    HistoryModel model;
    open_and_wait(model, path);
    QCOMPARE(model.history().rows(), qint64(4));

    // Cut back below what was read and written anew, in one step.
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log_header_line() + log_row_line(1, START, reading_of(40)));
    QVERIFY(file.commit());
    QTRY_COMPARE_WITH_TIMEOUT(model.history().rows(), qint64(1), WAIT_MS);
    QCOMPARE(model.history().recordings().front()->rollups.levels[0].buckets[0].sums[0], 40.0);
}

void ViewerHistoryTest::picks_up_a_recording_that_starts() {
    QTemporaryDir dir;
    write_folder(dir, {{START, 600}});
    HistoryModel model;
    open_and_wait(model, dir.path());
    QCOMPARE(model.history().recordings().size(), std::size_t(1));

    // RECORD pressed again: a new file, its header first, then its rows one by one.
    const QDateTime later = START.addSecs(3600);
    const QString path = dir.filePath(log_file_name(later));
    QVERIFY(append_log_row(path, log_row_line(1, later, reading_of(1))).row_written);
    QTRY_COMPARE_WITH_TIMEOUT(model.followed_path(), path, WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(model.history().rows(), qint64(601), WAIT_MS);
    for (int i = 2; i <= 3; ++i) {
        QVERIFY(
            append_log_row(path, log_row_line(i, later.addSecs(i - 1), reading_of(i))).row_written);
    }
    QTRY_COMPARE_WITH_TIMEOUT(model.history().rows(), qint64(603), WAIT_MS);
    const History& history = model.history();
    QCOMPARE(history.recordings().size(), std::size_t(2));
    QCOMPARE(history.lane_count(), 1);
    QCOMPARE(history.newest()->rollups.rows, qint64(3));
    QCOMPARE(history.newest()->rollups.level(RollupResolution::Hour).buckets[0].sums[0], 6.0);
}

void ViewerHistoryTest::followed_figures_match_a_fresh_pass() {
    QTemporaryDir home;
    const QDateTime older = START.addDays(-1);
    write_file(home.filePath(log_file_name(older)), log_header_line() + rows_text({older, 7200}));
    const QString path = home.filePath(log_file_name(START));
    write_file(path, log_header_line() + rows_text({START, 3590}));
    HistoryModel model;
    open_and_wait(model, home.path());
    const History& history = model.history();
    QCOMPARE(history.recordings().size(), std::size_t(2));

    // Views reaching past the data, as a pinned one does: drawn from minutes, and from hours.
    struct View {
        double from;
        double to;
        int columns;
    };
    const double first = static_cast<double>(older.toSecsSinceEpoch());
    const std::array<View, 2> views{
        {{first, first + 3 * 86400.0, 1000}, {first - 40 * 86400.0, first + 3 * 86400.0, 100}}};
    std::array<FollowedPoints, 2> drawn;
    std::array<FollowedSummary, 2> summed;
    std::array<AirQualityFigures, 2> judged;
    RawRowCache raw_rows;
    const auto check = [&](const char* step) {
        AirQualityFigures fresh_figures;
        fresh_figures.update(history);
        for (std::size_t v = 0; v < views.size(); ++v) {
            const auto from = static_cast<qint64>(views[v].from * 1000);
            const auto to = static_cast<qint64>(views[v].to * 1000);
            judged[v].update(history);
            const QJsonObject report =
                air_quality_report_json(judged[v].report(from, to, SeriesSet::Atm));
            QVERIFY2(
                report == air_quality_report_json(fresh_figures.report(from, to, SeriesSet::Atm)),
                step);
            QVERIFY2(
                report["pm2_5"].toObject()["hourly_completeness"].toObject()["hours"].toInt() > 24,
                step);
        }
        for (std::size_t v = 0; v < views.size(); ++v) {
            const View& view = views[v];
            const auto points =
                drawn[v].points(history, view.from, view.to, view.columns, raw_rows);
            QVERIFY2(!points.empty() && !points[0].keys.empty(), step);
            QVERIFY2(same_points(points, history_points(history, view.from, view.to, view.columns,
                                                        raw_rows)),
                     step);
            const auto summary =
                summed[v].summarize(history, view.from, view.to, view.columns, raw_rows);
            const auto fresh =
                FollowedSummary().summarize(history, view.from, view.to, view.columns, raw_rows);
            for (int s = 0; s < SERIES_COUNT; ++s) {
                QVERIFY2(summary[s].count == fresh[s].count && summary[s].min == fresh[s].min &&
                             summary[s].mean == fresh[s].mean && summary[s].max == fresh[s].max,
                         step);
            }
            QCOMPARE(summary[0].count, history.rows());
        }
    };
    check("as read");

    int index = 3591;
    QDateTime at = START.addSecs(3590);
    // Rows at `at` on, a second apart, with values far from the rest so every change shows.
    const auto append = [&](int rows, int value) {
        for (int i = 0; i < rows; ++i) {
            QVERIFY(append_log_row(path, log_row_line(index++, at, reading_of(value))).row_written);
            at = at.addSecs(1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(history.rows(), qint64(7200 + index - 1), WAIT_MS);
    };
    append(5, 90);  // within the last minute, into the next hour
    check("rows in the last interval and the next hour");
    append(130, 2);
    check("rows over new minutes");
    at = at.addSecs(600);
    append(3, 70);
    check("rows after a pause that breaks the line");
    const quint64 changes = history.changes();
    at = at.addSecs(-2 * 3600);
    append(2, 99);
    QVERIFY(history.changes() != changes);
    check("rows placed earlier by a clock set back");
}

void ViewerHistoryTest::bad_cache_is_rebuilt() {
    QTemporaryDir dir;
    write_folder(dir, {{START, 2000}, {START.addSecs(3600), 1000}});
    const QString older = dir.filePath(log_file_name(START));
    {
        HistoryModel model;
        open_and_wait(model, dir.path());
    }
    // The older recording is finished and in the cache; damage its entry.
    const QString entry = rollup_cache_file(rollup_cache_folder(), older);
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    QVERIFY(file.seek(bytes.size() / 2));
    QVERIFY(file.putChar(static_cast<char>(bytes[bytes.size() / 2] ^ 0x40)));
    file.close();
    const auto key = rollup_cache_key(older, standard_offset_secs());
    QVERIFY(!load_rollup_cache(rollup_cache_folder(), *key));

    {
        HistoryModel model;
        open_and_wait(model, dir.path());
        QCOMPARE(model.history().rows(), qint64(3000));
        QCOMPARE(rows_in_hours(*model.history().find(older)), qint64(2000));
    }
    // Written again, whole, by the time the model is gone: entries are written after the
    // recordings are shown.
    QVERIFY(load_rollup_cache(rollup_cache_folder(), *key));
}

void ViewerHistoryTest::cancelled_load_reports_nothing() {
    QTemporaryDir dir;
    Folder folder;
    for (int i = 0; i < 12; ++i) folder.append({START.addDays(i), 20000});
    write_folder(dir, folder);
    HistoryModel model;
    QSignalSpy changed(&model, &HistoryModel::history_changed);
    QSignalSpy finished(&model, &HistoryModel::loading_finished);
    model.open(dir.path());
    model.close();
    QCOMPARE(model.history().recordings().size(), std::size_t(0));
    // Whatever the workers still post is dropped; the next load is whole.
    open_and_wait(model, dir.path());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(model.history().rows(), qint64(12 * 20000));
    const qsizetype changes = changed.size();
    model.close();
    QTest::qWait(200);
    QCOMPARE(changed.size(), changes);
}

void ViewerHistoryTest::paints_a_followed_row_when_it_shows() {
    QTemporaryDir home;
    const QString path = home.filePath(log_file_name(START));
    write_file(path, log_header_line() + rows_text({START, 600}));
    HistoryModel model;
    LogChart chart;
    chart.resize(800, 500);
    chart.set_history(&model.history());
    connect(&model, &HistoryModel::history_changed, &chart, &LogChart::history_changed);
    open_and_wait(model, path);
    chart.show_range(chart.time_range().lower, chart.time_range().upper + 86400);
    QSignalSpy painted(&chart, &QCustomPlot::afterReplot);
    QTRY_VERIFY_WITH_TIMEOUT(!painted.isEmpty(), WAIT_MS);

    // Drawn again from the same rows: the same picture, not painted again.
    painted.clear();
    chart.history_changed();
    QCoreApplication::processEvents();
    QCOMPARE(painted.size(), 0);

    // A followed row far above the rest changes the picture: painted, whatever the zoom.
    QVERIFY(
        append_log_row(path, log_row_line(601, START.addSecs(600), reading_of(900))).row_written);
    QTRY_VERIFY_WITH_TIMEOUT(!painted.isEmpty(), WAIT_MS);
    bool found = false;
    const QCPRange values = chart.graph(0, 0)->getValueRange(found);
    QVERIFY(found);
    QCOMPARE(values.upper, 900.0);
}

QTEST_MAIN(ViewerHistoryTest)
#include "viewer_history_test.moc"
