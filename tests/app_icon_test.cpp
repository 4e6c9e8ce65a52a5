/*
 * Checks which icon the window gets at start-up from app_icon.ico in the program directory, and
 * what is printed when that file is unusable. Each data row gives the file's bytes, which are
 * written to a test platform's directory before the application is built on it. A missing file
 * must stay silent, while a bad one prints a single error line.
 */
#include <QFile>
#include <QIcon>
#include <QTest>

#include "support/test_platform.h"

class AppIconTest : public QObject {
    Q_OBJECT
private slots:
    void icon_from_program_directory_data();
    void icon_from_program_directory();
};

void AppIconTest::icon_from_program_directory_data() {
    QTest::addColumn<QByteArray>("file");  // contents of app_icon.ico; null for no file
    QTest::addColumn<bool>("icon_set");
    QTest::addColumn<bool>("error_printed");
    QFile asset(QStringLiteral(QUELLARIS_ICON_ASSET));
    QVERIFY(asset.open(QIODevice::ReadOnly));
    const QByteArray drawn = asset.readAll();
    QTest::newRow("the shipped icon") << drawn << true << false;
    QTest::newRow("no icon file") << QByteArray() << false << false;
    QTest::newRow("not an icon") << QByteArray("plain text, not an icon") << false << true;
    // Empty but not null, so a zero-length file is written, unlike the case above with no file.
    QTest::newRow("empty file") << QByteArray("") << false << true;
    QTest::newRow("cut short") << drawn.left(60) << false << true;
}

void AppIconTest::icon_from_program_directory() {
    QFETCH(QByteArray, file);
    QFETCH(bool, icon_set);
    QFETCH(bool, error_printed);

    TestPlatform platform;
    if (!file.isNull()) {
        QFile icon(QDir(platform.program_dir.path()).filePath(QStringLiteral("app_icon.ico")));
        // The QFile closes at the end of this block, so the bytes are on disk before TestApp
        // starts.
        QVERIFY(icon.open(QIODevice::WriteOnly));
        icon.write(file);
    }
    TestApp test(platform);

    // The shipped file holds several sizes; all of them reach the window.
    const QList<QSize> sizes = test.window->windowIcon().availableSizes();
    QCOMPARE(sizes.contains(QSize(256, 256)) && sizes.contains(QSize(16, 16)), icon_set);
    const QStringList lines = platform.out->lines();
    if (error_printed) {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QLatin1String("Icon engine error: ")), qPrintable(lines[0]));
        // Some reason must follow the prefix; its wording is left open.
        QVERIFY(lines[0].size() > QStringLiteral("Icon engine error: ").size());
    } else {
        QCOMPARE(lines, QStringList());
    }
    // Start-up goes on either way.
    QVERIFY(test.app->lbl_status != nullptr);
}

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
