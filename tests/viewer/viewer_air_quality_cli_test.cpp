// The air-quality exports of the command line on a small recording made over two summer days in
// Berlin, checked line by line: hours and days in local standard time, the figures, the note.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "logfile/log_row.h"
#include "support/program_run.h"

namespace {

ProgramRun run_viewer(const QStringList& arguments, const QString& cache) {
    return run_headless(QStringLiteral(QUELLARIS_VIEWER_EXE), arguments, cache);
}

QStringList lines_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (lines.value(lines.size() - 1).isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

class ViewerAirQualityCliTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hourly_csv();
    void hourly_csv_of_a_range();
    void daily_csv();
    void report();
    void bad_requests_data();
    void bad_requests();

private:
    QString export_to(const QString& name, const QStringList& options) {
        return export_to(name, options, log_);
    }
    QString export_to(const QString& name, const QStringList& options, const QString& input);
    QString cache() const { return dir_.filePath(QStringLiteral("cache")); }

    QTemporaryDir dir_;
    QString log_;
};

void ViewerAirQualityCliTest::initTestCase() {
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    // Rows a minute apart from 1 July 00:00 to 3 July 00:59 summer time (49 hours), ATM PM2.5 at
    // 20 on 1 July of standard time and 10 after it, and ten minutes missing on 2 July at noon.
    log_ = dir_.filePath(QStringLiteral("pm_log_20260701_000000.txt"));
    QFile file(log_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log_header_line());
    const QDateTime start(QDate(2026, 7, 1), QTime(0, 0));
    const QDateTime second_day(QDate(2026, 7, 2), QTime(1, 0));
    const QDateTime pause(QDate(2026, 7, 2), QTime(12, 0));
    int index = 0;
    for (int minute = 0; minute < 49 * 60; ++minute) {
        const QDateTime at = start.addSecs(minute * 60);
        if (at >= pause && at < pause.addSecs(600)) continue;
        const QString atm_pm2_5 = at < second_day ? QStringLiteral("20") : QStringLiteral("10");
        file.write(log_row_line(++index, at, {"5", "8", "12", "4", atm_pm2_5, "30"}));
    }
}

QString ViewerAirQualityCliTest::export_to(const QString& name, const QStringList& options,
                                           const QString& input) {
    const QString out = dir_.filePath(name);
    const ProgramRun run =
        run_viewer(QStringList{"--export", out} + options + QStringList{input}, cache());
    if (run.exit_code != 0 || !run.err.isEmpty()) {
        qWarning() << run.exit_code << run.err;
        return {};
    }
    return out;
}

void ViewerAirQualityCliTest::hourly_csv() {
    const QStringList lines = lines_of(export_to("hours.csv", {"--as", "hourly"}));
    QCOMPARE(lines.value(0),
             "hour_start,rows,coverage,valid,std_pm1_0,std_pm2_5,std_pm10,atm_pm1_0,atm_pm2_5,"
             "atm_pm10,nowcast_pm2_5,nowcast_pm10,aqi_pm2_5,aqi_pm10,aqi,category");
    QCOMPARE(lines.size(), 1 + 49 + 1);
    // The first hour: one hour is too few for a NowCast.
    QCOMPARE(lines[1],
             "2026-06-30T23:00:00+01:00,60,1.00,1,5.0,8.0,12.0,4.0,20.0,30.0,,,,,,");
    QCOMPARE(lines[2],
             "2026-07-01T00:00:00+01:00,60,1.00,1,5.0,8.0,12.0,4.0,20.0,30.0,"
             "20.0,30,71,28,71,Moderate");
    // The hour with ten minutes missing is still valid.
    QCOMPARE(lines[37],
             "2026-07-02T11:00:00+01:00,50,0.83,1,5.0,8.0,12.0,4.0,10.0,30.0,"
             "10.0,30,53,28,53,Moderate");
    QCOMPARE(lines.last(), "# uncorrected sensor values, indicative");
}

void ViewerAirQualityCliTest::hourly_csv_of_a_range() {
    // Summer time 14:00 to 15:59 is standard time 13:00 to 14:59; the first hour's NowCast still
    // sees the hours before the range. --series std rates the STD values.
    const QStringList lines =
        lines_of(export_to("range.csv", {"--as", "hourly", "--series", "std", "--from",
                                         "2026-07-01T14:00:00", "--to", "2026-07-01T15:59:00"}));
    QCOMPARE(lines.size(), 1 + 2 + 1);
    QCOMPARE(lines[1],
             "2026-07-01T13:00:00+01:00,60,1.00,1,5.0,8.0,12.0,4.0,20.0,30.0,"
             "8.0,12,44,11,44,Good");
    QVERIFY(lines[2].startsWith("2026-07-01T14:00:00+01:00,"));
}

void ViewerAirQualityCliTest::daily_csv() {
    // The recording alone, and in a folder with a later one that does not overlap it: its
    // figures are the same.
    const QString folder = dir_.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(log_, folder + QStringLiteral("/pm_log_20260701_000000.txt")));
    QFile later(folder + QStringLiteral("/pm_log_20260710_000000.txt"));
    QVERIFY(later.open(QIODevice::WriteOnly));
    later.write(log_header_line() + log_row_line(1, QDateTime(QDate(2026, 7, 10), QTime(0, 0)),
                                                 {"1", "1", "1", "1", "1", "1"}));
    later.close();
    const QStringList from_folder =
        lines_of(export_to("folder-days.csv", {"--as", "daily"}, folder));
    QCOMPARE(from_folder.size(), 6);
    QCOMPARE(from_folder.value(4), "2026-07-09,0,0,,,,,,,,,,,,");  // one row: no valid hour

    const QStringList lines = lines_of(export_to("days.csv", {"--as", "daily"}));
    QCOMPARE(from_folder.mid(0, 4), lines.mid(0, 4));
    QCOMPARE(lines,
             (QStringList{"date,valid_hours,valid,std_pm1_0,std_pm2_5,std_pm10,atm_pm1_0,atm_pm2_5,"
                          "atm_pm10,aqi_pm2_5,aqi_pm10,aqi,category,who_pm2_5_exceeded,"
                          "who_pm10_exceeded",
                          "2026-06-30,1,0,5.0,8.0,12.0,4.0,20.0,30.0,,,,,,",
                          "2026-07-01,24,1,5.0,8.0,12.0,4.0,20.0,30.0,71,28,71,Moderate,1,0",
                          "2026-07-02,24,1,5.0,8.0,12.0,4.0,10.0,30.0,53,28,53,Moderate,0,0",
                          "# uncorrected sensor values, indicative"}));
}

void ViewerAirQualityCliTest::report() {
    QFile file(export_to("report.json", {"--as", "report"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(report["note"].toString(), "uncorrected sensor values, indicative");
    QCOMPARE(report["series"].toString(), "atm");
    QCOMPARE(report["range"]["from"].toString(), "2026-06-30T23:00:00+01:00");
    QStringList rules;
    for (const QJsonValue rule : report["rules"].toArray()) {
        rules.append(rule["name"].toString() + ' ' + rule["version"].toString());
    }
    QVERIFY(rules.contains("WHO 2021 AQG 2021"));
    QVERIFY(rules.contains("EPA AQI 2024"));
    // UTF-8 text comes out as written.
    QVERIFY(report["rules"][0]["applies_to"].toString().contains(u"µg/m³"));
    QVERIFY(report["pm2_5"]["exceedance_allowance"].toString().contains(u"3–4 exceedance days"));
    const QJsonObject pm2_5 = report["pm2_5"].toObject();
    QCOMPARE(pm2_5["valid_days"].toInt(), 2);
    QCOMPARE(pm2_5["exceedance_days"].toInt(), 1);
    QCOMPARE(pm2_5["exceedance_text"].toString(), "1 of 2 valid days above");
    QCOMPARE(pm2_5["annual"]["mean_of_valid_days"].toDouble(), 15.0);
    QCOMPARE(pm2_5["annual"]["indicative"].toBool(), true);
    QCOMPARE(pm2_5["highest_daily_mean"]["date"].toString(), "2026-07-01");
    QCOMPARE(pm2_5["latest_nowcast"]["value"].toDouble(), 10.0);
    QCOMPARE(pm2_5["latest_nowcast"]["aqi"]["category"].toString(), "Moderate");
    QCOMPARE(pm2_5["hourly_completeness"]["valid_hours"].toInt(), 49);
    QCOMPARE(pm2_5["hourly_completeness"]["hours"].toInt(), 49);
    QCOMPARE(report["pm10"]["exceedance_days"].toInt(), 0);
    QCOMPARE(report["latest_aqi"]["value"].toInt(), 53);
    const QJsonArray health = report["health"].toArray();
    QCOMPARE(health.size(), 4);
    // The values stand still between their changes: three such runs, and the pause between two.
    QStringList findings;
    for (const QJsonValue finding : health) {
        findings.append(QStringLiteral("%1 %2 %3")
                            .arg(finding["finding"].toString())
                            .arg(finding["count"].toInt())
                            .arg(finding["first"].toString()));
    }
    QCOMPARE(findings, (QStringList{"size_order 0 ", "unchanged 3 2026-06-30T23:00:00+01:00",
                                    "gap 1 2026-07-02T10:59:00+01:00", "missing 0 "}));
}

void ViewerAirQualityCliTest::bad_requests_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_status");
    QTest::addColumn<QString>("message");
    const QString out = dir_.filePath("x.csv");
    QTest::newRow("unknown kind")
        << QStringList{"--export", out, "--as", "monthly", log_} << 2 << ", not monthly\n";
    QTest::newRow("unknown series")
        << QStringList{"--export", out, "--as", "daily", "--series", "raw", log_} << 2
        << "quellaris-viewer: --series: use atm or std, not raw\n";
    QTest::newRow("--as without --export")
        << QStringList{"--as", "daily", log_} << 2 << "quellaris-viewer: --as goes with --export\n";
    const QString missing = dir_.filePath("missing/x.csv");
    QTest::newRow("output folder missing")
        << QStringList{"--export", missing, "--as", "daily", log_} << 1 << "";
}

void ViewerAirQualityCliTest::bad_requests() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_status);
    QFETCH(QString, message);
    const ProgramRun run = run_viewer(arguments, cache());
    QCOMPARE(run.exit_code, exit_status);
    QCOMPARE(run.err.count('\n'), 1);
    // The message's end: the list of kinds grows.
    QVERIFY2(QString::fromUtf8(run.err).startsWith("quellaris-viewer:") || message.isEmpty(),
             run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).endsWith(message), run.err.constData());
}

QTEST_GUILESS_MAIN(ViewerAirQualityCliTest)
#include "viewer_air_quality_cli_test.moc"
