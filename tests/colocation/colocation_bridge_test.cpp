// The bridge with a correction profile: hours and the minute's means of the profile's series
// corrected as (x − b) / m, the message saying so; the option read from the command line.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "live_recording/air_quality_tracker.h"
#include "mqtt/bridge_options.h"

namespace {

// ATM PM2.5 `pm25`, ATM PM10 `pm10`, STD the same.
LogRecord row_at(qint64 msecs, double pm25, double pm10) {
    LogRecord row;
    row.msecs_since_epoch = msecs;
    row.values = {1, pm25, pm10, 1, pm25, pm10};
    row.kinds.fill(LogFieldKind::Number);
    return row;
}

CorrectionProfile profile() {
    CorrectionProfile made;
    made.reference = QStringLiteral("Station Mitte");
    made.series = SeriesSet::Atm;
    made.from_msecs = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    made.to_msecs = QDateTime(QDate(2026, 2, 1), QTime(0, 0)).toMSecsSinceEpoch();
    made.lines[0] = CorrectionLine{2.0, 4.0, 0.93, 31};
    made.lines[1] = CorrectionLine{1.5, 0.0, 0.88, 31};
    return made;
}

// Two hours of 1-minute rows at PM2.5 24 and PM10 30, then one row: the message of the last.
QJsonObject message_of(const std::optional<CorrectionProfile>& correction) {
    AirQualityTracker tracker(SeriesSet::Atm);
    tracker.set_correction(correction);
    const qint64 start = QDateTime(QDate(2026, 2, 3), QTime(10, 0)).toMSecsSinceEpoch();
    for (int minute = 0; minute <= 120; ++minute) {
        tracker.add(row_at(start + minute * 60'000, 24, 30), 60'000);
    }
    return QJsonDocument::fromJson(tracker.take_message(3600)).object();
}

}  // namespace

class ColocationBridgeTest : public QObject {
    Q_OBJECT
private slots:
    void the_message_carries_the_correction() {
        const QJsonObject plain = message_of(std::nullopt);
        QCOMPARE(plain.value("corrected").toBool(true), false);
        QVERIFY(plain.value("correction").isNull());
        QCOMPARE(plain.value("note").toString(), "uncorrected sensor values, indicative");
        QCOMPARE(plain.value("atm").toObject().value("pm2_5").toDouble(), 24.0);

        const QJsonObject corrected = message_of(profile());
        QCOMPARE(corrected.value("corrected").toBool(), true);
        QCOMPARE(corrected.value("correction").toString(), "Station Mitte");
        QCOMPARE(corrected.value("note").toString(),
                 "corrected against Station Mitte (R² 0.93, 31 days, 2026-01-31)");
        // The minute's means of the profile's series, and the hours behind the 24-hour mean.
        QCOMPARE(corrected.value("atm").toObject().value("pm2_5").toDouble(), 10.0);
        QCOMPARE(corrected.value("atm").toObject().value("pm10").toDouble(), 20.0);
        QCOMPARE(corrected.value("std").toObject().value("pm2_5").toDouble(), 24.0);
        QCOMPARE(corrected.value("mean_24h_pm2_5").toDouble(), 10.0);
        QCOMPARE(corrected.value("mean_24h_pm10").toDouble(), 20.0);
        QCOMPARE(corrected.value("nowcast_pm2_5").toDouble(), 10.0);
    }

    // --correction (or its config-file line) loads the profile and takes its series.
    void the_option_loads_the_profile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("correction.json");
        CorrectionProfile std_profile = profile();
        std_profile.series = SeriesSet::Std;
        QVERIFY(!save_correction(std_profile, path));
        const BridgeEnvironment environment{std::nullopt, QStringLiteral("host"), dir.path()};
        BridgeCommand command = parse_bridge_arguments(
            {"quellaris-mqtt", "--broker", "mqtt://localhost", "--correction", path, dir.path()},
            environment);
        auto* options = std::get_if<BridgeOptions>(&command);
        QVERIFY(options);
        QVERIFY(bridge_value_options().contains("correction"));
        options->watch_file.clear();
        options->watch_folder = dir.path();
        QCOMPARE(check_bridge_files(*options), std::nullopt);
        QVERIFY(options->correction);
        QCOMPARE(options->series, SeriesSet::Std);

        BridgeOptions missing = *options;
        missing.correction_file = dir.filePath("none.json");
        const std::optional<QString> error = check_bridge_files(missing);
        QVERIFY(error && error->endsWith("none.json: no such file"));
    }
};

QTEST_GUILESS_MAIN(ColocationBridgeTest)
#include "colocation_bridge_test.moc"
