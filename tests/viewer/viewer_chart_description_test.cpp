// The charts as a screen reader knows them: graphics whose descriptions give the range's figures
// of what they show, brought up to date with the view.
#include <QAccessible>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include "logfile/log_row.h"
#include "viewer/air_quality_pane.h"
#include "viewer/history_model.h"
#include "viewer/log_chart.h"
#include "viewer/profile_view.h"
#include "viewer/viewer_window.h"

namespace {
constexpr int DEADLINE_MS = 60'000;
}  // namespace

class ViewerChartDescriptionTest : public QObject {
    Q_OBJECT
private slots:
    void charts_describe_what_they_show();
    void profiles_name_their_highest_hour_and_weekday();
};

void ViewerChartDescriptionTest::charts_describe_what_they_show() {
    // Two hours of rows a minute apart from 10:00 summer time (09:00 standard time): ATM PM2.5
    // at 90 from 10:30 to 11:00, else 8; PM10 at 30. Hourly means of PM2.5: 49 and 8, so the
    // latest NowCast is (8 + 0.5 × 49) / 1.5 = 21.6 µg/m³, "Moderate".
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("pm_log_20260701_100000.txt"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log_header_line());
    const QDateTime first(QDate(2026, 7, 1), QTime(10, 0));
    for (int minute = 0; minute < 120; ++minute) {
        const bool episode = minute >= 30 && minute < 60;
        file.write(log_row_line(minute + 1, first.addSecs(minute * 60),
                                {"1", "2", "3", "4", episode ? "90" : "8", "30"}));
    }
    file.close();

    ViewerWindow window;
    window.show();
    window.open_log(log);
    QTRY_VERIFY_WITH_TIMEOUT(!window.model()->loading() && window.model()->history().span(),
                             DEADLINE_MS);
    LogChart* readings = window.chart();
    QCOMPARE(QAccessible::queryAccessibleInterface(readings)->role(), QAccessible::Graphic);
    QCOMPARE(QAccessible::queryAccessibleInterface(readings)->text(QAccessible::Name),
             QStringLiteral("Readings chart"));
    QTRY_VERIFY_WITH_TIMEOUT(
        readings->accessibleDescription().contains(
            "ATM PM2.5: lowest 8.0, mean 28.5, highest 90.0, latest 8.0 µg/m³."),
        DEADLINE_MS);
    QVERIFY2(readings->accessibleDescription().startsWith(QStringLiteral("2026-07-01 ")),
             qPrintable(readings->accessibleDescription()));

    // Hidden series are left out; zoomed to 10:30–10:45 the figures are those of that range.
    readings->set_series_visible(0, false);
    readings->show_range(first.addSecs(30 * 60).toSecsSinceEpoch(),
                         first.addSecs(45 * 60).toSecsSinceEpoch());
    QTRY_VERIFY_WITH_TIMEOUT(readings->accessibleDescription().contains(
                                 "ATM PM2.5: lowest 90.0, mean 90.0, highest 90.0, latest 90.0"),
                             DEADLINE_MS);
    QVERIFY(!readings->accessibleDescription().contains(QStringLiteral("STD PM1.0")));
    QVERIFY(readings->accessibleDescription().contains(QStringLiteral("STD PM2.5")));

    // The NowCast chart, over the whole two hours again.
    readings->reset_view();
    QComboBox* show = window.air_quality()->show_choice();
    show->setCurrentIndex(show->findData(static_cast<int>(ShowMode::NowCast)));
    QWidget* air_quality = window.air_quality()->chart();
    QCOMPARE(QAccessible::queryAccessibleInterface(air_quality)->role(), QAccessible::Graphic);
    QTRY_VERIFY_WITH_TIMEOUT(
        air_quality->accessibleDescription().contains(QStringLiteral(
            "PM2.5 (ATM), hourly means: lowest 8.0, mean 28.5, highest 49.0, latest 8.0 µg/m³.")),
        DEADLINE_MS);
    QVERIFY2(air_quality->accessibleDescription().contains(QStringLiteral(
                 "Latest NowCast: PM2.5 21.6 µg/m³ (Moderate); PM10 30.0 µg/m³ (Good).")),
             qPrintable(air_quality->accessibleDescription()));
}

void ViewerChartDescriptionTest::profiles_name_their_highest_hour_and_weekday() {
    const QLocale default_locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore_locale = qScopeGuard([&] { QLocale::setDefault(default_locale); });
    ProfileView view;
    QCOMPARE(QAccessible::queryAccessibleInterface(&view)->role(), QAccessible::Graphic);
    QCOMPARE(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Name),
             QStringLiteral("Profiles"));
    QVERIFY(view.focusPolicy() & Qt::TabFocus);

    // Two weeks from Monday 6 July, on the local clock. ATM PM2.5 at 10, at 41 from 18:00 to
    // 19:00, 5 more all Tuesday; ATM PM10 at 20, at 30 from 08:00 to 09:00, 10 more all Saturday.
    std::vector<HourlyMeans> hours;
    for (int day = 0; day < 14; ++day) {
        const QDate date = QDate(2026, 7, 6).addDays(day);
        for (int hour = 0; hour < 24; ++hour) {
            HourlyMeans means;
            means.start_msecs = QDateTime(date, QTime(hour, 0)).toMSecsSinceEpoch();
            means.rows = 60;
            means.coverage.fill(1);
            means.valid.fill(true);
            means.means.fill(1);
            means.means[pollutant_column(SeriesSet::Atm, Pollutant::Pm2_5)] =
                (hour == 18 ? 41 : 10) + (date.dayOfWeek() == 2 ? 5 : 0);
            means.means[pollutant_column(SeriesSet::Atm, Pollutant::Pm10)] =
                (hour == 8 ? 30 : 20) + (date.dayOfWeek() == 6 ? 10 : 0);
            hours.push_back(means);
        }
    }
    view.set_hours(hours, SeriesSet::Atm, QTimeZone::systemTimeZone());
    QCOMPARE(view.accessibleDescription(),
             QStringLiteral("PM2.5: highest on average at 18:00 (41.7 µg/m³) and on Tuesday "
                            "(16.3 µg/m³). PM10: highest on average at 08:00 (31.4 µg/m³) and on "
                            "Saturday (30.4 µg/m³)."));
    view.set_hours({}, SeriesSet::Atm, QTimeZone::systemTimeZone());
    QCOMPARE(view.accessibleDescription(),
             QStringLiteral("PM2.5: no valid hours. PM10: no valid hours."));
}

QTEST_MAIN(ViewerChartDescriptionTest)
#include "viewer_chart_description_test.moc"
