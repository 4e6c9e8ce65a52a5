// The tray icon read back as pixels: the disc in the category's EPA colour, the number drawn
// large enough to read in the colour that stands out on it, grey with a dash when stopped, the
// problem mark.
#include <QTest>

#include "tray/tray_icon_image.h"

namespace {

QColor colour_of(unsigned rgb) { return QColor(QRgb(rgb)); }

bool near(const QColor& a, const QColor& b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() == 255;
}

// The rows and columns holding pixels of `ink` inside the disc, away from its rim.
QRect ink_bounds(const QImage& image, const QColor& ink) {
    QRect bounds;
    const int size = image.width();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0;
            const double dy = y + 0.5 - size / 2.0;
            if (dx * dx + dy * dy > size * size / 4.0 * 0.8) continue;
            if (near(image.pixelColor(x, y), ink, 40)) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}  // namespace

class TrayIconTest : public QObject {
    Q_OBJECT
private slots:
    void disc_and_number_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("aqi");
        QTest::addColumn<QColor>("ink");
        for (int size : {22, 48}) {
            const QByteArray at = QByteArray::number(size) + " px ";
            QTest::newRow(at + "Good 42")
                << size << int(AqiCategory::Good) << 42 << QColor(Qt::black);
            QTest::newRow(at + "Moderate 95")
                << size << int(AqiCategory::Moderate) << 95 << QColor(Qt::black);
            QTest::newRow(at + "Sensitive 128")
                << size << int(AqiCategory::UnhealthyForSensitiveGroups) << 128
                << QColor(Qt::black);
            QTest::newRow(at + "Unhealthy 154")
                << size << int(AqiCategory::Unhealthy) << 154 << QColor(Qt::white);
            QTest::newRow(at + "Very Unhealthy 250")
                << size << int(AqiCategory::VeryUnhealthy) << 250 << QColor(Qt::white);
            QTest::newRow(at + "Hazardous 412")
                << size << int(AqiCategory::Hazardous) << 412 << QColor(Qt::white);
        }
    }
    void disc_and_number() {
        QFETCH(int, size);
        QFETCH(int, category);
        QFETCH(int, aqi);
        QFETCH(QColor, ink);
        const auto cat = AqiCategory(category);
        const QImage image = paint_tray_icon(tray_icon_state(Aqi{aqi, cat}, false, false), size);
        QCOMPARE(image.size(), QSize(size, size));
        const QColor disc = colour_of(aqi_category_rgb(cat));
        // Above and below the number, the disc's colour exactly; the corners are clear.
        QCOMPARE(image.pixelColor(size / 2, size / 10), disc);
        QCOMPARE(image.pixelColor(size / 2, size - 1 - size / 10), disc);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The digits stand out and fill the middle: at least a third of the height, most of the
        // width for three digits.
        const QRect digits = ink_bounds(image, ink);
        QVERIFY2(digits.height() >= size / 3, qPrintable(QString::number(digits.height())));
        if (aqi >= 100) QVERIFY(digits.width() >= size * 6 / 10);
        QVERIFY(std::abs(digits.center().x() - size / 2) <= 1);
        QVERIFY(std::abs(digits.center().y() - size / 2) <= 1);
    }

    // Another number gives other pixels where the digits are; the same state the same ones.
    void the_number_is_drawn() {
        const QImage a =
            paint_tray_icon(tray_icon_state(Aqi{42, AqiCategory::Good}, false, false), 22);
        const QImage b =
            paint_tray_icon(tray_icon_state(Aqi{47, AqiCategory::Good}, false, false), 22);
        const QImage again =
            paint_tray_icon(tray_icon_state(Aqi{42, AqiCategory::Good}, false, false), 22);
        QVERIFY(a != b);
        QCOMPARE(a, again);
    }

    void grey_with_a_dash_when_stopped() {
        for (const std::optional<Aqi>& aqi :
             {std::optional<Aqi>(Aqi{154, AqiCategory::Unhealthy}), std::optional<Aqi>()}) {
            const TrayIconState state = tray_icon_state(aqi, aqi.has_value(), false);
            QCOMPARE(state.number, QStringLiteral("–"));
            const QImage image = paint_tray_icon(state, 22);
            QCOMPARE(image.pixelColor(11, 2), colour_of(TRAY_ICON_GREY));
            QCOMPARE(image.pixelColor(11, 11), QColor(Qt::white));
            QCOMPARE(image.pixelColor(11, 7), colour_of(TRAY_ICON_GREY));
        }
    }

    void problem_mark() {
        const QImage plain =
            paint_tray_icon(tray_icon_state(Aqi{42, AqiCategory::Good}, false, false), 22);
        const QImage marked =
            paint_tray_icon(tray_icon_state(Aqi{42, AqiCategory::Good}, false, true), 22);
        QCOMPARE(plain.pixelColor(18, 4), colour_of(aqi_category_rgb(AqiCategory::Good)));
        QCOMPARE(marked.pixelColor(18, 4), QColor(Qt::white));
        QVERIFY(near(marked.pixelColor(15, 4), Qt::black, 60));
        // The mark leaves the number as it was.
        QCOMPARE(marked.pixelColor(11, 11), plain.pixelColor(11, 11));
    }

    void beyond_the_index() {
        const TrayIconState state =
            tray_icon_state(Aqi{std::nullopt, AqiCategory::Hazardous}, false, false);
        QCOMPARE(state.number, QStringLiteral("500+"));
        QCOMPARE(paint_tray_icon(state, 22).pixelColor(11, 2),
                 colour_of(aqi_category_rgb(AqiCategory::Hazardous)));
    }
};

QTEST_MAIN(TrayIconTest)
#include "tray_icon_test.moc"
