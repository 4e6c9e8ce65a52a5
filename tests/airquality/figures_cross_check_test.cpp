// One folder read through every path that gives an air-quality figure: the viewer's rollups, its
// summary, the hourly, daily and report exports of its command line, and the bridge's
// air_quality message. The same hour or day must give the same number in each, and the number a
// plain computation from the rows gives. The folder holds a night the clocks go back and one they
// go forward (of the zone the test runs in), two recordings at 10 s and 1 s sharing an hour, and
// the range starts mid-day, with NowCasts that look back past its start.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QSignalSpy>
#include <QTest>
#include <map>

#include "airquality/hour_rating.h"
#include "airquality/hourly_means.h"
#include "airquality/nowcast.h"
#include "airquality/printed_number.h"
#include "airquality/standard_time_text.h"
#include "i18n/translations.h"
#include "logfile/log_row.h"
#include "mqtt/mosquitto_broker.h"
#include "mqtt/mqtt_subscriber.h"
#include "support/program_run.h"
#include "support/spawned_process.h"
#include "viewer/air_quality_figures.h"
#include "viewer/air_quality_summary_view.h"
#include "viewer/history_model.h"

namespace {

constexpr int WAIT_MS = 60000;
constexpr int PM2_5 = 4;  // ATM PM2.5, the column the figures use by default

// The value of a row: changes from one standard hour to the next, so every NowCast differs.
int value_at(qint64 msecs) {
    const qint64 hour = msecs / MSECS_PER_HOUR;
    return 4 + int((hour * 7) % 29) + int(msecs / 1000 % 3);
}

QStringList csv_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && (lines.last().isEmpty() || lines.last().startsWith(u'#'))) {
        lines.removeLast();
    }
    if (!lines.isEmpty()) lines.removeFirst();  // the header
    return lines;
}

}  // namespace

class FiguresCrossCheckTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rollups_match_the_rows();
    void hourly_export_matches_the_rows();
    void daily_export_has_whole_days();
    void report_and_summary_agree_with_the_exports();
    void bridge_agrees_with_the_exports();

private:
    // A recording of rows every `interval_secs` over [first, end), written in wall-clock time as
    // the monitor writes it; each row is also counted in the plain computation.
    void write_recording(qint64 first_msecs, qint64 end_msecs, int interval_secs);
    QString export_to(const QString& name, const QString& kind);

    QTemporaryDir dir_;
    QString folder_;
    std::map<qint64, PeriodSums> hours_;  // the plain computation, by standard hour
    std::vector<HourlyMeans> means_;      // the same, as hourly means
    qint64 from_msecs_ = 0;
    qint64 to_msecs_ = 0;
    QString from_text_;
    QString to_text_;
    QStringList hourly_;
    QStringList daily_;
};

void FiguresCrossCheckTest::write_recording(qint64 first_msecs, qint64 end_msecs,
                                            int interval_secs) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(first_msecs);
    QFile file(folder_ + u'/' + log_file_name(start));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes = log_header_line();
    int index = 0;
    for (qint64 at = first_msecs; at < end_msecs; at += interval_secs * 1000) {
        const QString v = QString::number(value_at(at));
        bytes += log_row_line(++index, QDateTime::fromMSecsSinceEpoch(at), {v, v, v, v, v, v});
        LogRecord row;
        row.msecs_since_epoch = at;
        row.values.fill(value_at(at));
        row.kinds.fill(LogFieldKind::Number);
        const qint64 hour = standard_period_start(at, MSECS_PER_HOUR);
        hours_[hour].start_msecs = hour;
        hours_[hour].add(row, interval_secs * 1000);
    }
    QCOMPARE(file.write(bytes), bytes.size());
}

QString FiguresCrossCheckTest::export_to(const QString& name, const QString& kind) {
    const QString out = dir_.filePath(name);
    const ProgramRun run = run_headless(
        QStringLiteral(QUELLARIS_VIEWER_EXE),
        {"--export", out, "--as", kind, "--from", from_text_, "--to", to_text_, folder_},
        dir_.filePath(QStringLiteral("cache")));
    if (run.exit_code != 0) qWarning() << run.exit_code << run.err;
    return out;
}

void FiguresCrossCheckTest::initTestCase() {
    QVERIFY(!qgetenv("TZ").isEmpty());
    // The summary's English plural forms, as the programs read them.
    install_translations(*QCoreApplication::instance());
    folder_ = dir_.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(folder_));
    // This zone's changes of 2026: forward in spring, back in autumn.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QTimeZone::OffsetData forward =
        zone.nextTransition(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    const QTimeZone::OffsetData back = zone.nextTransition(forward.atUtc);
    QVERIFY(forward.daylightTimeOffset > 0 && back.daylightTimeOffset == 0);
    const qint64 spring = forward.atUtc.toMSecsSinceEpoch();
    const qint64 autumn = back.atUtc.toMSecsSinceEpoch();

    // Around the change forward, at 10 s.
    write_recording(spring - 6 * MSECS_PER_HOUR, spring + 6 * MSECS_PER_HOUR, 10);
    // Across the night the clocks go back, at 10 s; it stops 20 minutes into an hour whose
    // last 30 minutes a recording at 1 s fills.
    const qint64 shared = standard_period_start(autumn + 8 * MSECS_PER_HOUR, MSECS_PER_HOUR);
    write_recording(autumn - 20 * MSECS_PER_HOUR, shared + 20 * 60'000, 10);
    write_recording(shared + 30 * 60'000, shared + 150 * 60'000, 1);
    for (const auto& [start, sums] : hours_) means_.push_back(hourly_means(sums));

    // 200 s + 120 rows at 10 s and 1800 at 1 s: 3000 s measured, valid.
    QCOMPARE(hours_[shared].rows, 1920);
    QCOMPARE(printed(means_[0].coverage[PM2_5], SHARE_DECIMALS), QStringLiteral("1.00"));
    QCOMPARE(printed(hourly_means(hours_[shared]).coverage[PM2_5], SHARE_DECIMALS),
             QStringLiteral("0.83"));
    // Both passes of the hour that comes twice are hours of their own.
    const qint64 repeated = standard_period_start(autumn, MSECS_PER_HOUR);
    QCOMPARE(hours_[repeated - MSECS_PER_HOUR].rows, 360);
    QCOMPARE(hours_[repeated].rows, 360);

    // From mid-day, 3.5 hours into the spring recording, to the last row.
    from_msecs_ = spring - 6 * MSECS_PER_HOUR + 210 * 60'000;
    to_msecs_ = shared + 150 * 60'000 - 1000;
    from_text_ = QDateTime::fromMSecsSinceEpoch(from_msecs_).toString(Qt::ISODate);
    to_text_ = QDateTime::fromMSecsSinceEpoch(to_msecs_).toString(Qt::ISODate);
    hourly_ = csv_lines(export_to(QStringLiteral("hours.csv"), QStringLiteral("hourly")));
    daily_ = csv_lines(export_to(QStringLiteral("days.csv"), QStringLiteral("daily")));
    QVERIFY(!hourly_.isEmpty() && !daily_.isEmpty());
}

void FiguresCrossCheckTest::rollups_match_the_rows() {
    HistoryModel model;
    model.set_cache_folder(dir_.filePath(QStringLiteral("model-cache")));
    QSignalSpy finished(&model, &HistoryModel::loading_finished);
    model.open(folder_);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WAIT_MS);
    const std::vector<PeriodSums> sums =
        model.hourly_sums(means_.front().start_msecs, means_.back().start_msecs);
    QCOMPARE(sums.size(), means_.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const HourlyMeans rolled = hourly_means(sums[i]);
        const HourlyMeans& plain = means_[i];
        QCOMPARE(standard_time_text(rolled.start_msecs), standard_time_text(plain.start_msecs));
        QCOMPARE(rolled.rows, plain.rows);
        QCOMPARE(printed(rolled.coverage[PM2_5], 2), printed(plain.coverage[PM2_5], 2));
        QCOMPARE(rolled.valid[PM2_5], plain.valid[PM2_5]);
        QCOMPARE(printed(*rolled.means[PM2_5], 1), printed(*plain.means[PM2_5], 1));
    }
}

void FiguresCrossCheckTest::hourly_export_matches_the_rows() {
    // Every hour from the range's first row to its last, with rows or without.
    const qint64 first = standard_period_start(from_msecs_, MSECS_PER_HOUR);
    const qint64 last = standard_period_start(to_msecs_, MSECS_PER_HOUR);
    QCOMPARE(qint64(hourly_.size()), (last - first) / MSECS_PER_HOUR + 1);
    int with_rows = 0;
    for (qint64 hour = first; hour <= last; hour += MSECS_PER_HOUR) {
        const QStringList cells = hourly_[(hour - first) / MSECS_PER_HOUR].split(u',');
        QCOMPARE(cells.value(0), standard_time_text(hour));
        // hour_start,rows,coverage,valid,std…,atm_pm1_0,atm_pm2_5,atm_pm10,nowcast_pm2_5,…
        const auto found = hours_.find(hour);
        if (found == hours_.end()) {
            QCOMPARE(cells.value(1), QStringLiteral("0"));
        } else {
            ++with_rows;
            const HourlyMeans plain = hourly_means(found->second);
            QCOMPARE(cells.value(1).toLongLong(), plain.rows);
            QCOMPARE(cells.value(2), printed(plain.coverage[PM2_5], SHARE_DECIMALS));
            QCOMPARE(cells.value(3), QString(plain.valid[PM2_5] ? u'1' : u'0'));
            QCOMPARE(cells.value(8), printed(*plain.means[PM2_5], CONCENTRATION_DECIMALS));
        }
        // The NowCast of the whole history at this hour, looking back past the range's start.
        const std::optional<double> nowcast_value = nowcast(nowcast_hours_at(means_, hour, PM2_5));
        QCOMPARE(cells.value(10),
                 nowcast_value
                     ? printed(truncate_concentration(Pollutant::Pm2_5, *nowcast_value), 1)
                     : QString());
    }
    QVERIFY(with_rows > 30);
    // The range starts mid-NowCast: its first hour has one, from hours before the range.
    QVERIFY(!hourly_.first().split(u',').value(10).isEmpty());
}

void FiguresCrossCheckTest::daily_export_has_whole_days() {
    // Each date of the range is its whole day, the hours before the range's start included.
    std::map<QString, std::pair<int, double>> days;  // date: valid hours, their sum
    for (const HourlyMeans& hour : means_) {
        if (hour.start_msecs < standard_period_start(from_msecs_, MSECS_PER_DAY)) continue;
        auto& day =
            days[standard_date_text(standard_period_start(hour.start_msecs, MSECS_PER_DAY))];
        if (!hour.valid[PM2_5]) continue;
        ++day.first;
        day.second += *hour.means[PM2_5];
    }
    QCOMPARE(qsizetype(days.size()), daily_.size());
    for (const QString& line : daily_) {
        // date,valid_hours,valid,std…,atm_pm1_0,atm_pm2_5,…
        const QStringList cells = line.split(u',');
        QVERIFY2(days.count(cells.value(0)), qPrintable(line));
        const auto& [valid_hours, sum] = days[cells.value(0)];
        QCOMPARE(cells.value(1).toInt(), valid_hours);
        QCOMPARE(cells.value(7), printed(sum / valid_hours, CONCENTRATION_DECIMALS));
    }
    // The first day starts hours before the range and is counted whole.
    QCOMPARE(daily_.first().split(u',').value(0),
             standard_date_text(standard_period_start(from_msecs_, MSECS_PER_DAY)));
}

void FiguresCrossCheckTest::report_and_summary_agree_with_the_exports() {
    QFile file(export_to(QStringLiteral("report.json"), QStringLiteral("report")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject pm2_5 = document["pm2_5"].toObject();

    // The newest hour with a NowCast, as the hourly export gives it.
    QString hour;
    QString nowcast_text;
    int valid_hours = 0;
    for (const QString& line : hourly_) {
        const QStringList cells = line.split(u',');
        valid_hours += cells.value(3) == u"1" ? 1 : 0;
        if (cells.value(10).isEmpty()) continue;
        hour = cells.value(0);
        nowcast_text = cells.value(10);
    }
    QCOMPARE(pm2_5["latest_nowcast"]["hour_start"].toString(), hour);
    QCOMPARE(printed(pm2_5["latest_nowcast"]["value"].toDouble(), 1), nowcast_text);
    QCOMPARE(pm2_5["hourly_completeness"]["hours"].toInt(), hourly_.size());
    QCOMPARE(pm2_5["hourly_completeness"]["valid_hours"].toInt(), valid_hours);

    // Days, as the daily export gives them.
    int valid_days = 0;
    int exceedances = 0;
    double highest = -1;
    for (const QString& line : daily_) {
        const QStringList cells = line.split(u',');
        if (cells.value(2) != u"1") continue;
        ++valid_days;
        exceedances += cells.value(13) == u"1" ? 1 : 0;
        highest = std::max(highest, cells.value(7).toDouble());
    }
    QCOMPARE(pm2_5["valid_days"].toInt(), valid_days);
    // Every day from the first to the last is counted, those between the recordings too.
    const int days =
        QDate::fromString(daily_.first().section(u',', 0, 0), Qt::ISODate)
            .daysTo(QDate::fromString(daily_.last().section(u',', 0, 0), Qt::ISODate)) +
        1;
    QVERIFY(days > daily_.size());
    QCOMPARE(pm2_5["days"].toInt(), days);
    QCOMPARE(pm2_5["days_without_rows"].toInt(), days - daily_.size());
    QCOMPARE(pm2_5["exceedance_days"].toInt(), exceedances);
    QCOMPARE(pm2_5["highest_daily_mean"]["value"].toDouble(), highest);

    // The hours without rows, as the hourly export lists them: the longest run and all.
    int run = 0;
    int longest = 0;
    int total = 0;
    QString longest_from;
    for (int i = 0; i < hourly_.size(); ++i) {
        if (hourly_[i].section(u',', 1, 1) != u"0") {
            run = 0;
            continue;
        }
        ++total;
        if (++run > longest) {
            longest = run;
            longest_from = hourly_[i - run + 1].section(u',', 0, 0);
        }
    }
    QVERIFY(longest > 24);
    const QJsonObject without = document["time_without_rows"].toObject();
    QCOMPARE(without["longest_hours"].toInt(), longest);
    QCOMPARE(without["total_hours"].toInt(), total);
    QCOMPARE(without["longest_from"].toString(), longest_from);

    // The summary beside the chart, from the window's own figures.
    HistoryModel model;
    model.set_cache_folder(dir_.filePath(QStringLiteral("model-cache")));
    QSignalSpy finished(&model, &HistoryModel::loading_finished);
    model.open(folder_);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WAIT_MS);
    AirQualityFigures figures;
    figures.update(model.history());
    const QStringList lines =
        air_quality_summary_lines(figures.report(from_msecs_, to_msecs_, SeriesSet::Atm));
    const QString latest = lines.filter(QStringLiteral("latest NowCast")).value(0);
    QVERIFY2(latest.contains(QStringLiteral("latest NowCast: %1,").arg(nowcast_text)),
             qPrintable(latest));
    QVERIFY2(latest.contains(hour.left(16).replace(u'T', u' ')), qPrintable(latest));
    QVERIFY2(lines.contains(QStringLiteral("  hourly completeness: %1 of %2 hours valid (%3)")
                                .arg(valid_hours)
                                .arg(hourly_.size())
                                .arg(printed(double(valid_hours) / hourly_.size(), 2))),
             qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(QStringLiteral("  valid days: %1 of %2 days, %3 without rows")
                               .arg(valid_days)
                               .arg(days)
                               .arg(days - daily_.size())));
    QVERIFY(lines.contains(QStringLiteral("Time without rows: ") + without["text"].toString()));
}

void FiguresCrossCheckTest::bridge_agrees_with_the_exports() {
    MosquittoBroker broker;
    QCOMPARE(broker.start(), QString());
    MqttSubscriber subscriber;
    const QString topic = QStringLiteral("quellaris/check/air_quality");
    QCOMPARE(subscriber.subscribe(broker.port(), topic), QString());
    SpawnedProcess bridge;
    QCOMPARE(bridge.start(QStringLiteral(QUELLARIS_MQTT_EXECUTABLE),
                          {"--id", "check", "--watch", folder_, "--broker", broker.url()}, {}),
             QString());
    QTRY_VERIFY_WITH_TIMEOUT(!subscriber.messages_on(topic).isEmpty(), WAIT_MS);
    const QJsonObject message =
        QJsonDocument::fromJson(subscriber.messages_on(topic).last().payload).object();
    QVERIFY2(bridge.running(), bridge.output().constData());
    bridge.stop();

    // The hours it names, in the hourly export.
    std::map<QString, QStringList> by_hour;
    for (const QString& line : hourly_) by_hour[line.section(u',', 0, 0)] = line.split(u',');
    const QString nowcast_hour = message["nowcast_hour"].toString();
    const QString current_hour = message["hour_start"].toString();
    QVERIFY2(by_hour.count(nowcast_hour), qPrintable(nowcast_hour));
    QVERIFY2(by_hour.count(current_hour), qPrintable(current_hour));
    QVERIFY(!message["nowcast_pm2_5"].isNull());
    QCOMPARE(printed(message["nowcast_pm2_5"].toDouble(), 1), by_hour[nowcast_hour].value(10));
    QCOMPARE(QString::number(message["aqi_pm2_5"].toInt()), by_hour[nowcast_hour].value(12));
    QCOMPARE(printed(message["hour_coverage"].toDouble(), 2), by_hour[current_hour].value(2));
}

QTEST_MAIN(FiguresCrossCheckTest)
#include "figures_cross_check_test.moc"
