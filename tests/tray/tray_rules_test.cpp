// What the tray tells, from rows with explicit times fed as the watcher hands them on: the air
// turning bad and better, hovering, short peaks, the recording stopping and coming back, and
// problems of the sensor; and the lines the tooltip and the menu show for where that leaves
// things. Times are UTC; rows are a minute apart unless a step says otherwise.
#include <QTest>

#include "tray/live_alerts.h"
#include "tray/status_lines.h"

namespace {

const qint64 DAY = QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

qint64 at(int hour, int minute, int second = 0) {
    return DAY + ((hour * 60 + minute) * 60 + second) * qint64(1000);
}

QString hhmm(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(QStringLiteral("HH:mm"));
}

// Every series alike; PM1.0 alternates by minute unless the sensor is stuck.
LogRecord row(qint64 msecs, double pm2_5, double pm1_0, bool stuck) {
    LogRecord made;
    made.msecs_since_epoch = msecs;
    const double pm1 = stuck ? pm1_0 : pm1_0 + double((msecs / 60'000) % 2);
    made.values = {pm1, pm2_5, pm2_5 + 5, pm1, pm2_5, pm2_5 + 5};
    made.kinds.fill(LogFieldKind::Number);
    return made;
}

QString described(const Alert& alert) {
    switch (alert.kind) {
        case AlertKind::AirBad:
            return QStringLiteral("bad %1 NowCast %2 AQI %3 since %4")
                .arg(aqi_category_name(alert.category))
                .arg(alert.nowcast_pm2_5.value_or(-1))
                .arg(alert.aqi.value_or(-1))
                .arg(hhmm(alert.from_msecs));
        case AlertKind::AirBetter:
            return QStringLiteral("better %1 bad %2-%3")
                .arg(aqi_category_name(alert.category), hhmm(alert.from_msecs),
                     hhmm(alert.to_msecs));
        case AlertKind::ShortPeak:
            return QStringLiteral("peak %1 %2-%3")
                .arg(alert.peak_pm2_5, 0, 'f', 1)
                .arg(hhmm(alert.from_msecs), hhmm(alert.to_msecs));
        case AlertKind::RecordingStopped:
            return QStringLiteral("stopped %1").arg(hhmm(alert.from_msecs));
        case AlertKind::RecordingAgain:
            return QStringLiteral("again %1").arg(hhmm(alert.from_msecs));
        case AlertKind::SensorProblem:
            return QStringLiteral("problem %1 %2")
                .arg(health_finding_key(alert.finding), hhmm(alert.from_msecs));
    }
    return {};
}

// A step of a scenario.
struct Step {
    enum Kind {
        History,       // rows found at start, then the newest as the current row
        Rows,          // rows arriving as written, from `from` up to but not including `to`
        Tick,          // the clock at `from`, no row
        NewRecording,  // the watcher moved on to another file
    } kind;
    qint64 from = 0;
    qint64 to = 0;
    // PM2.5 of each period from `from` on (the last one for the rest).
    QList<double> pm2_5{};
    qint64 spacing_msecs = 60'000;
    double pm1_0 = 1;
    bool stuck = false;
    qint64 period_msecs = 3'600'000;
};

struct Run {
    QStringList told;
    bool stale = false;
    bool problem = false;
    QStringList status;  // the tooltip's lines, as the menu shows them too
};

Run run(const AlertSettings& settings, const QList<Step>& steps, const StatusFacts& facts = {}) {
    LiveAlerts alerts(SeriesSet::Atm, settings);
    Run result;
    auto tell = [&](const QList<Alert>& list) {
        for (const Alert& alert : list) result.told.append(described(alert));
    };
    for (const Step& step : steps) {
        auto value_at = [&](qint64 msecs) {
            const qsizetype period = qsizetype((msecs - step.from) / step.period_msecs);
            return step.pm2_5[std::min(period, step.pm2_5.size() - 1)];
        };
        switch (step.kind) {
            case Step::History: {
                QList<LogRecord> rows;
                for (qint64 t = step.from; t < step.to; t += step.spacing_msecs) {
                    rows.append(row(t, value_at(t), step.pm1_0, step.stuck));
                }
                alerts.on_history(rows, QList<qint64>(rows.size(), step.spacing_msecs));
                tell(alerts.on_current_row(rows.last()));
                break;
            }
            case Step::Rows:
                for (qint64 t = step.from; t < step.to; t += step.spacing_msecs) {
                    tell(alerts.on_tick(t));
                    tell(
                        alerts.on_new_rows({row(t, value_at(t), step.pm1_0, step.stuck)}, true, t));
                }
                break;
            case Step::Tick:
                tell(alerts.on_tick(step.from));
                break;
            case Step::NewRecording:
                alerts.on_new_recording();
                break;
        }
    }
    result.stale = alerts.stale();
    result.problem = alerts.problem();
    result.status = status_lines(alerts, facts);
    return result;
}

const AlertSettings FROM_SENSITIVE{AqiCategory::UnhealthyForSensitiveGroups, false};
const AlertSettings FROM_MODERATE{AqiCategory::Moderate, false};
const AlertSettings OFF{std::nullopt, false};
const AlertSettings PEAKS{std::nullopt, true};

}  // namespace

Q_DECLARE_METATYPE(AlertSettings)
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(StatusFacts)

class TrayRulesTest : public QObject {
    Q_OBJECT
private slots:
    void told_from_rows_data() {
        QTest::addColumn<AlertSettings>("settings");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("expected");

        // Hourly NowCasts of 5,5,5,5,5,5 then 60: 32.7 at 07:00 (Moderate), 46.4 at 08:00.
        const QList<Step> rise{{Step::History, at(0, 0), at(6, 0), {5}},
                               {Step::Rows, at(6, 0), at(9, 30), {60}}};
        QTest::newRow("rise to the chosen category")
            << FROM_SENSITIVE << rise
            << QStringList{"bad Unhealthy for Sensitive Groups NowCast 46.4 AQI 128 since 08:00"};
        QTest::newRow("a rise through two categories tells each")
            << FROM_MODERATE << rise
            << QStringList{"bad Moderate NowCast 32.7 AQI 95 since 07:00",
                           "bad Unhealthy for Sensitive Groups NowCast 46.4 AQI 128 since 08:00"};
        QTest::newRow("off tells nothing") << OFF << rise << QStringList{};

        QTest::newRow("already bad at start, told once")
            << FROM_SENSITIVE
            << QList<Step>{{Step::History, at(0, 0), at(8, 1), {60}},
                           {Step::Rows, at(8, 1), at(10, 30), {60}}}
            << QStringList{"bad Unhealthy NowCast 60 AQI 154 since 08:00"};

        // NowCasts 46.4, 33.2, 46.6, 33.3, 46.7, 33.3, 18.2 from 08:00 on: below for less than
        // an hour at a time, then for a whole hour from 13:00.
        QTest::newRow("hovering for hours, then better for a whole hour")
            << FROM_SENSITIVE
            << QList<Step>{{Step::History, at(0, 0), at(6, 0), {5}},
                           {Step::Rows, at(6, 0), at(14, 30), {60, 60, 20, 60, 20, 60, 20, 3}}}
            << QStringList{"bad Unhealthy for Sensitive Groups NowCast 46.4 AQI 128 since 08:00",
                           "better Moderate bad 08:00-13:00"};

        // NowCasts 46.4 at 08:00, 56.6 at 10:00 (Unhealthy), 29.8 at 11:00, 16.4 at 12:00; with
        // 50 instead of 60, 38.8 at 08:00 and 25.1 at 11:00.
        QTest::newRow("worse, then better once below for a whole hour")
            << FROM_SENSITIVE
            << QList<Step>{{Step::History, at(0, 0), at(6, 0), {5}},
                           {Step::Rows, at(6, 0), at(12, 30), {60, 60, 60, 60, 3}}}
            << QStringList{"bad Unhealthy for Sensitive Groups NowCast 46.4 AQI 128 since 08:00",
                           "bad Unhealthy NowCast 56.6 AQI 152 since 10:00",
                           "better Moderate bad 08:00-11:00"};
        QTest::newRow("not yet better after 59 minutes below")
            << FROM_SENSITIVE
            << QList<Step>{{Step::History, at(0, 0), at(6, 0), {5}},
                           {Step::Rows, at(6, 0), at(12, 0), {50, 50, 50, 50, 3}}}
            << QStringList{"bad Unhealthy for Sensitive Groups NowCast 38.8 AQI 109 since 08:00"};

        // Ten minutes high: clock-aligned, they are a peak; five minutes either side of a
        // boundary make two means of half the value.
        auto peak = [](int start_minute, double high) {
            return QList<Step>{
                {Step::History, at(0, 0), at(19, 0), {5}},
                {Step::Rows, at(19, 0), at(19, start_minute), {5}},
                {Step::Rows, at(19, start_minute), at(19, start_minute + 10), {high}},
                {Step::Rows, at(19, start_minute + 10), at(20, 0), {5}}};
        };
        QTest::newRow("short peak")
            << PEAKS << peak(10, 58) << QStringList{"peak 58.0 19:10-19:20"};
        QTest::newRow("short peak at the threshold")
            << PEAKS << peak(10, 35.5) << QStringList{"peak 35.5 19:10-19:20"};
        QTest::newRow("short peak just below") << PEAKS << peak(10, 35.4) << QStringList{};
        QTest::newRow("short peak across a boundary") << PEAKS << peak(15, 58) << QStringList{};
        QTest::newRow("short peaks not chosen") << OFF << peak(10, 58) << QStringList{};
        QTest::newRow("a long peak told once")
            << PEAKS
            << QList<Step>{{Step::History, at(0, 0), at(19, 0), {5}},
                           {Step::Rows, at(19, 0), at(19, 50), {58}},
                           {Step::Rows, at(19, 50), at(20, 0), {5}}}
            << QStringList{"peak 58.0 19:00-19:10"};
        // The last complete interval at start, 18:40 to 18:50, was high.
        QList<double> high_before_start(6 * 19, 5);
        high_before_start[6 * 18 + 4] = 70;
        QTest::newRow("a peak in the history is not news")
            << PEAKS
            << QList<Step>{{Step::History, at(0, 0), at(19, 0), high_before_start, 60'000, 1, false,
                            EPISODE_INTERVAL_MSECS},
                           {Step::Rows, at(19, 0), at(19, 30), {5}}}
            << QStringList{};

        // Rows a minute apart: stopped after max(3 × 1 min, 2 min) without one.
        QTest::newRow("stopped and again") << OFF
                                           << QList<Step>{{Step::History, at(0, 0), at(3, 0), {5}},
                                                          {Step::Rows, at(3, 0), at(3, 3), {5}},
                                                          {Step::Tick, at(3, 4, 59)},
                                                          {Step::Tick, at(3, 5)},
                                                          {Step::Tick, at(3, 10)},
                                                          {Step::Rows, at(3, 20), at(3, 22), {5}}}
                                           << QStringList{"stopped 03:02", "again 03:20"};
        // Rows a second apart: the two minutes are the limit.
        QTest::newRow("stopped after two minutes at one row a second")
            << OFF
            << QList<Step>{{Step::History, at(0, 0), at(3, 0), {5}},
                           {Step::Rows, at(3, 0), at(3, 1), {5}, 1000},
                           {Step::Tick, at(3, 2, 58)},
                           {Step::Tick, at(3, 3)}}
            << QStringList{"stopped 03:00"};
        QTest::newRow("a new recording after a stop")
            << OFF
            << QList<Step>{{Step::History, at(0, 0), at(3, 0), {5}},
                           {Step::Rows, at(3, 0), at(3, 3), {5}},
                           {Step::Tick, at(3, 30)},
                           {Step::NewRecording},
                           {Step::Rows, at(4, 0), at(4, 5), {5}, 1000}}
            << QStringList{"stopped 03:02", "again 04:00"};
        QTest::newRow("an old recording at start is grey, not news")
            << OFF << QList<Step>{{Step::History, at(0, 0), at(3, 0), {5}}, {Step::Tick, at(9, 0)}}
            << QStringList{};

        // PM1.0 above PM2.5: told once per recording.
        QTest::newRow("sensor problem once per recording")
            << OFF
            << QList<Step>{{Step::History, at(0, 0), at(3, 0), {5}},
                           {Step::Rows, at(3, 0), at(3, 30), {5}, 60'000, 9},
                           {Step::NewRecording},
                           {Step::Rows, at(3, 30), at(3, 40), {5}, 60'000, 9}}
            << QStringList{"problem size_order 03:00", "problem size_order 03:30"};
    }
    void told_from_rows() {
        QFETCH(AlertSettings, settings);
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, expected);
        const QStringList told = run(settings, steps).told;
        if (told != expected) qWarning() << told;
        QCOMPARE(told, expected);
    }

    void status_lines_for_a_state_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<StatusFacts>("facts");
        QTest::addColumn<QStringList>("expected");
        const QString uncorrected = QStringLiteral("uncorrected sensor values, indicative");
        const StatusFacts none;

        QTest::newRow("nothing recorded yet")
            << QList<Step>{} << none << QStringList{"No recording found yet.", uncorrected};
        StatusFacts missing;
        missing.folder_missing = true;
        missing.folder = QStringLiteral("/home/ada/Desktop");
        QTest::newRow("waiting for the folder")
            << QList<Step>{} << missing
            << QStringList{"Waiting for the folder /home/ada/Desktop.", "No recording found yet.",
                           uncorrected};
        QTest::newRow("the NowCast and the newest row")
            << QList<Step>{{Step::History, at(0, 0), at(8, 1), {60}}} << none
            << QStringList{"PM2.5 NowCast 60.0 µg/m³, AQI 154, Unhealthy.",
                           "Newest row 08:00:00: PM1.0 1, PM2.5 60, PM10 65 µg/m³.", uncorrected};
        QTest::newRow("rows too few for a NowCast")
            << QList<Step>{{Step::Rows, at(3, 0), at(3, 5, 30), {12}, 30'000}} << none
            << QStringList{"No NowCast yet: it needs two of the last three hours.",
                           "Newest row 03:05:00: PM1.0 2, PM2.5 12, PM10 17 µg/m³.", uncorrected};
        // PM1.0 above PM2.5 for the last half hour, then nothing for ten minutes.
        StatusFacts skipped;
        skipped.skipped_rows = 3;
        QTest::newRow("stopped, a sensor problem, rows skipped")
            << QList<Step>{{Step::History, at(0, 0), at(8, 1), {60}},
                           {Step::Rows, at(8, 1), at(8, 31), {60}, 60'000, 70},
                           {Step::Tick, at(8, 40)}}
            << skipped
            << QStringList{"No new rows since 08:30.",
                           "PM2.5 NowCast 60.0 µg/m³, AQI 154, Unhealthy.",
                           "Newest row 08:30:00: PM1.0 70, PM2.5 60, PM10 65 µg/m³.",
                           uncorrected,
                           "The sensor shows a problem in the last hour.",
                           "3 unreadable row(s) skipped."};
    }
    void status_lines_for_a_state() {
        QFETCH(QList<Step>, steps);
        QFETCH(StatusFacts, facts);
        QFETCH(QStringList, expected);
        QCOMPARE(run(OFF, steps, facts).status, expected);
    }

    // The icon greys while stale and marks a problem for as long as the last hour shows one.
    void state_for_the_icon() {
        const Run stopped =
            run(OFF, {{Step::History, at(0, 0), at(3, 0), {5}}, {Step::Tick, at(3, 3)}});
        QVERIFY(stopped.stale);
        QVERIFY(!stopped.problem);

        const Run stuck = run(OFF, {{Step::History, at(0, 0), at(3, 0), {5}},
                                    {Step::Rows, at(3, 0), at(3, 20), {5}, 60'000, 1, true}});
        QVERIFY(!stuck.stale);
        QVERIFY(stuck.problem);

        const Run recovered = run(OFF, {{Step::History, at(0, 0), at(3, 0), {5}},
                                        {Step::Rows, at(3, 0), at(3, 20), {5}, 60'000, 9},
                                        {Step::Rows, at(3, 20), at(4, 30), {5}}});
        QVERIFY(!recovered.problem);
    }
};

QTEST_GUILESS_MAIN(TrayRulesTest)
#include "tray_rules_test.moc"
