// The viewer's "Corrected" choice: offered once a profile is loaded, it rates the profile's
// series and every figure says what it was corrected against; a history read anew keeps it.
// The co-location pane compares with a reference file or a second sensor's folder.
#include <QComboBox>
#include <QTemporaryDir>
#include <QWidget>
#include <QSignalSpy>
#include <QTest>

#include "airquality/period_sums.h"
#include "logfile/log_row.h"
#include "viewer/air_quality_pane.h"
#include "viewer/colocation_pane.h"

class ColocationViewerTest : public QObject {
    Q_OBJECT
private slots:
    void corrected_choice() {
        AirQualityPane pane;
        // In the window its widgets belong to the window's layout; here to a plain parent.
        QWidget holder;
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 pane.show_choice(), pane.series_choice(), pane.chart(), pane.summary()}) {
            widget->setParent(&holder);
        }
        QCOMPARE(pane.series_choice()->count(), 2);
        QCOMPARE(pane.figures().note(), "uncorrected sensor values, indicative");

        CorrectionProfile profile;
        profile.reference = QStringLiteral("Station Mitte");
        profile.series = SeriesSet::Std;
        profile.from_msecs = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        profile.to_msecs = QDateTime(QDate(2026, 2, 1), QTime(0, 0)).toMSecsSinceEpoch();
        profile.lines[0] = CorrectionLine{1.5, 2.0, 0.91, 31};
        pane.set_correction(profile);
        QCOMPARE(pane.series_choice()->count(), 3);
        QVERIFY(pane.corrected());
        QCOMPARE(pane.series(), SeriesSet::Std);
        const QString label =
            QStringLiteral("corrected against Station Mitte (R² 0.91, 31 days, 2026-01-31)");
        QCOMPARE(pane.figures().note(), label);
        pane.history_reset();
        QCOMPARE(pane.figures().note(), label);
        // Another profile loaded while Corrected is chosen replaces the first.
        profile.reference = QStringLiteral("Station Nord");
        pane.set_correction(profile);
        QCOMPARE(pane.series_choice()->count(), 3);
        QVERIFY(pane.figures().note().contains("Station Nord"));

        // ATM chosen again: the sensor's own values.
        pane.series_choice()->setCurrentIndex(0);
        QVERIFY(!pane.corrected());
        QCOMPARE(pane.series(), SeriesSet::Atm);
        QCOMPARE(pane.figures().note(), "uncorrected sensor values, indicative");

        pane.set_correction(std::nullopt);
        QCOMPARE(pane.series_choice()->count(), 2);
        QVERIFY(!pane.corrected());
    }

    // File > Compare with reference…: the file is read on the pane's worker, the figures shown
    // on the window's thread; a file that is no reference is said in the pane.
    void the_pane_compares_in_the_background() {
        QTemporaryDir dir;
        const QString reference = dir.filePath("ref.csv");
        QFile file(reference);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("timestamp,pm25\n");
        std::vector<HourlyMeans> hours;
        const qint64 first = QDateTime(QDate(2026, 1, 5), QTime(0, 0)).toMSecsSinceEpoch();
        for (int i = 0; i < 48; ++i) {
            const qint64 start = first + i * MSECS_PER_HOUR;
            const double x = 5 + i % 5 + i / 24;
            file.write(QDateTime::fromMSecsSinceEpoch(start).toString(Qt::ISODateWithMs).toUtf8() +
                       ',' + QByteArray::number(x) + '\n');
            HourlyMeans hour;
            hour.start_msecs = start;
            hour.means[4] = 2 * x + 1;
            hour.valid[4] = true;
            hours.push_back(hour);
        }
        file.close();

        ColocationPane pane;
        QSignalSpy finished(&pane, &ColocationPane::finished);
        pane.compare(reference, {}, hours, SeriesSet::Atm, standard_offset_secs());
        QVERIFY(finished.wait(60'000));
        QCOMPARE(finished.takeFirst().value(0).toString(), QString());
        QVERIFY(pane.figures() && pane.figures()->learned);
        QVERIFY(std::abs(pane.figures()->learned->lines[0]->slope - 2) < 1e-9);

        pane.compare(dir.filePath("none.csv"), {}, hours, SeriesSet::Atm, standard_offset_secs());
        QVERIFY(finished.wait(60'000));
        QVERIFY(finished.takeFirst().value(0).toString().endsWith("none.csv: no such file"));

        // A folder of a second sensor's logs, as from the command line: its precision, and no
        // correction to save.
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        QVERIFY(QDir().mkpath(dir.filePath("second")));
        QFile log(dir.filePath("second/pm_log_20260105_000000.txt"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(log_header_line());
        for (int minute = 0; minute < 48 * 60; ++minute) {
            const QString x = QString::number(5 + minute / 60 % 5 + minute / (24 * 60));
            log.write(log_row_line(minute + 1,
                                   QDateTime::fromMSecsSinceEpoch(first).addSecs(minute * 60),
                                   {"1", x, x, "1", x, x}));
        }
        log.close();
        pane.compare(dir.filePath("second"), {}, hours, SeriesSet::Atm, standard_offset_secs());
        QVERIFY(finished.wait(60'000));
        QCOMPARE(finished.takeFirst().value(0).toString(), QString());
        QVERIFY(pane.figures() && pane.figures()->colocation.two_sensors);
        QVERIFY(!pane.figures()->learned);
        const ColocationResult* daily =
            pane.figures()->colocation.find(Pollutant::Pm2_5, Averaging::Day);
        QVERIFY(daily && daily->precision && !daily->targets);
        QCOMPARE(daily->pairs.size(), std::size_t(2));
    }
};

QTEST_MAIN(ColocationViewerTest)
#include "colocation_viewer_test.moc"
