#include "icon_sizes.h"

#include <QTest>

class IconSizesTest : public QObject {
    Q_OBJECT
private slots:
    void parse_icon_size_data();
    void parse_icon_size();
    void icon_at_size_data();
    void icon_at_size();
};

void IconSizesTest::parse_icon_size_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");  // 0: rejected
    QTest::newRow("16") << "16" << 16;
    QTest::newRow("largest") << "1024" << 1024;
    QTest::newRow("smallest") << "1" << 1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("too large") << "1025" << 0;
    QTest::newRow("negative") << "-16" << 0;
    QTest::newRow("not a number") << "large" << 0;
    QTest::newRow("trailing text") << "16px" << 0;
    QTest::newRow("empty") << "" << 0;
}

void IconSizesTest::parse_icon_size() {
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(::parse_icon_size(text).value_or(0), size);
}

namespace {

QImage filled(int edge, QColor colour) {
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

}  // namespace

// Each image of the icon has its own colour, so the colour of the result tells which one it was
// drawn from.
void IconSizesTest::icon_at_size_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("source");
    QTest::newRow("exact small") << 16 << QColor(Qt::red);
    QTest::newRow("exact large") << 256 << QColor(Qt::blue);
    QTest::newRow("between: the next larger") << 24 << QColor(Qt::green);
    QTest::newRow("between: not the nearest smaller") << 128 << QColor(Qt::blue);
    QTest::newRow("below all") << 8 << QColor(Qt::red);
    QTest::newRow("above all: the largest") << 512 << QColor(Qt::blue);
}

void IconSizesTest::icon_at_size() {
    QFETCH(int, size);
    QFETCH(QColor, source);
    // Deliberately out of order.
    const QList<QImage> images{filled(48, Qt::green), filled(256, Qt::blue), filled(16, Qt::red)};
    const QImage icon = ::icon_at_size(images, size);
    QCOMPARE(icon.size(), QSize(size, size));
    QCOMPARE(icon.pixelColor(size / 2, size / 2), source);
}

QTEST_APPLESS_MAIN(IconSizesTest)
#include "icon_sizes_test.moc"
