// The viewer's "Corrected" choice: offered once a profile is loaded, it rates the profile's
// series and every figure says what it was corrected against; a history read anew keeps it.
#include <QComboBox>
#include <QtTest>

#include "viewer/air_quality_pane.h"

class ColocationViewerTest : public QObject {
    Q_OBJECT
private slots:
    void corrected_choice() {
        AirQualityPane pane;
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
            QStringLiteral("corrected against Station Mitte (R² 0.91, 2026-01-31)");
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
};

QTEST_MAIN(ColocationViewerTest)
#include "colocation_viewer_test.moc"
