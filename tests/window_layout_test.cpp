#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <map>

#include "support/test_platform.h"

namespace {

const QString IDLE_TEXT = QStringLiteral("System Idle. Please choose a connection protocol above.");

// Lets posted layout requests and paints run.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A widget's rectangle in window coordinates.
QRect window_rect(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

QString colour_at(const QImage& image, QPoint at) {
    return image.pixelColor(at).name(QColor::HexRgb).toUpper();
}

// The smallest rectangle holding every pixel of `area` that differs from `background`: where the
// text was drawn.
QRect ink_bounds(const QImage& image, const QRect& area, const QColor& background) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != background) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void idle_look();
    void texts_and_fonts();
    void regions_paint_their_colours();
    void regions_sit_where_they_belong();
    void window_keeps_its_size();
    void arrows_do_not_change_when_pressed_or_hovered();
    void elapsed_time_line_moves_only_the_control_area();

private:
    template <typename T = QWidget>
    T* widget(const char* name) {
        auto* found = test_->window->findChild<T*>(QLatin1String(name));
        if (!found) qFatal("no widget named %s", name);
        return found;
    }
    QImage grab_window() { return test_->window->grab().toImage(); }

    std::unique_ptr<TestPlatform> platform_;
    std::unique_ptr<TestApp> test_;
    PCMonitorApp* app_ = nullptr;
};

void WindowLayoutTest::init() {
    platform_ = std::make_unique<TestPlatform>();
    test_ = std::make_unique<TestApp>(*platform_);
    app_ = test_->app.get();
    test_->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test_->window));
    settle();
}

void WindowLayoutTest::cleanup() {
    test_.reset();
    platform_.reset();
}

void WindowLayoutTest::idle_look() {
    for (QLabel* cell : {app_->lbl_std1, app_->lbl_std25, app_->lbl_std10, app_->lbl_atm1,
                         app_->lbl_atm25, app_->lbl_atm10}) {
        QCOMPARE(cell->text(), QStringLiteral("-"));
    }
    QVERIFY(!app_->btn_record->isEnabled());
    QVERIFY(!app_->lbl_stopwatch->isVisible());
    QCOMPARE(app_->lbl_status->text(), IDLE_TEXT);
    QCOMPARE(app_->lbl_status->palette().color(QPalette::WindowText).name().toUpper(),
             QStringLiteral("#CCCCCC"));

    const QImage image = grab_window();
    const QRect record = window_rect(app_->btn_record);
    QCOMPARE(colour_at(image, record.topLeft() + QPoint(4, 4)), QStringLiteral("#333333"));
    QCOMPARE(colour_at(image, window_rect(app_->lbl_status).topRight() + QPoint(-2, 2)),
             QStringLiteral("#222222"));
    // The idle text is drawn: light ink on the bar.
    QVERIFY(!ink_bounds(image, window_rect(app_->lbl_status), QColor(0x22, 0x22, 0x22)).isEmpty());

    // The unit is written with the Greek small mu and the superscript three.
    const QString title = widget<QLabel>("lbl_title")->text();
    QCOMPARE(title, QString::fromUtf8("PM Concentration (\xCE\xBCg/m\xC2\xB3)"));
    QVERIFY(title.contains(QChar(0x03BC)) && !title.contains(QLatin1String("ug")));
    QVERIFY(title.contains(QChar(0x00B3)) && !title.contains(QLatin1Char('3')));
}

void WindowLayoutTest::texts_and_fonts() {
    struct Expected {
        const char* name;
        QString text;
        const char* family;
        int points;
        bool bold;
    };
    const Expected table[] = {
        {"lbl_title", QString(), "Arial", 16, true},
        {"lbl_header_std", QStringLiteral("STD"), "Arial", 16, true},
        {"lbl_header_atm", QStringLiteral("ATM"), "Arial", 16, true},
        {"lbl_row_pm1", QStringLiteral("PM1.0"), "Arial", 14, true},
        {"lbl_row_pm25", QStringLiteral("PM2.5"), "Arial", 14, true},
        {"lbl_row_pm10", QStringLiteral("PM10"), "Arial", 14, true},
        {"lbl_std1", QStringLiteral("-"), "Courier", 22, true},
        {"lbl_atm10", QStringLiteral("-"), "Courier", 22, true},
        {"lbl_config_title", QStringLiteral("Record data every 1 seconds"), "Arial", 11, false},
        {"btn_interval_down", QString(QChar(0x25C0)), "Arial", 14, false},
        {"lbl_interval_box", QStringLiteral("1 s"), "Arial", 12, true},
        {"btn_interval_up", QString(QChar(0x25B6)), "Arial", 14, false},
        {"btn_usb_connect", QStringLiteral("CONNECT VIA USB"), "Arial", 10, true},
        {"btn_ble_connect", QStringLiteral("CONNECT VIA BLE"), "Arial", 10, true},
        {"btn_record", QStringLiteral("RECORD"), "Arial", 12, true},
        {"lbl_stopwatch", QStringLiteral("Elapsed Time: 0s"), "Arial", 10, true},
        {"lbl_status", IDLE_TEXT, "Arial", 10, true},
    };
    // A status change rewrites the message's style; its font must survive that.
    app_->_update_status_network_bar(QStringLiteral("SCANNING"), IDLE_TEXT);
    drain_posted(*app_);
    for (const Expected& expected : table) {
        QWidget* const found = widget(expected.name);
        if (!expected.text.isNull()) {
            const QString text = qobject_cast<QLabel*>(found)
                                     ? qobject_cast<QLabel*>(found)->text()
                                     : qobject_cast<QPushButton*>(found)->text();
            QVERIFY2(text == expected.text, expected.name);
        }
        const QFont font = found->font();
        QVERIFY2(font.family() == QLatin1String(expected.family), expected.name);
        QVERIFY2(font.pointSize() == expected.points, expected.name);
        QVERIFY2(font.bold() == expected.bold, expected.name);
    }
}

void WindowLayoutTest::regions_paint_their_colours() {
    const QImage image = grab_window();
    const QRect std_cell = window_rect(app_->lbl_std1).adjusted(8, 5, -8, -5);  // inside margins
    const QRect atm_cell = window_rect(app_->lbl_atm25).adjusted(8, 5, -8, -5);
    const QRect divider = window_rect(widget("divider"));
    const QRect box = window_rect(app_->lbl_interval_box).adjusted(0, 5, 0, -5);
    const QRect usb = window_rect(app_->btn_usb_connect).adjusted(8, 0, -8, 0);
    const QRect ble = window_rect(app_->btn_ble_connect).adjusted(8, 0, -8, 0);
    const QRect readout = window_rect(widget("readout_panel"));
    const QRect status = window_rect(app_->status_bar);
    const struct {
        const char* where;
        QPoint at;
        const char* colour;
    } samples[] = {
        {"title band", QPoint(3, 3), "#084110"},
        {"title band bottom", QPoint(550, 59), "#084110"},
        {"below the title band", QPoint(3, 60), "#000000"},
        {"STD cell border (flat)", std_cell.topLeft(), "#152819"},
        {"STD cell inside", std_cell.topLeft() + QPoint(3, 3), "#152819"},
        {"STD cell margin", std_cell.topLeft() + QPoint(-2, 10), "#000000"},
        {"ATM cell border (flat)", atm_cell.bottomRight(), "#0F1F2E"},
        {"ATM cell inside", atm_cell.bottomRight() - QPoint(3, 3), "#0F1F2E"},
        {"between rows", std_cell.bottomLeft() + QPoint(10, 3), "#000000"},
        {"spare readout space", QPoint(280, readout.bottom() - 3), "#000000"},
        {"divider", divider.center(), "#18C330"},
        {"divider margin", QPoint(15, divider.y()), "#000000"},
        {"interval box outline", QPoint(box.left(), box.center().y()), "#18C330"},
        {"interval box inside", box.topLeft() + QPoint(3, 3), "#000000"},
        {"USB button", usb.topLeft() + QPoint(3, 3), "#152819"},
        {"BLE button", ble.topLeft() + QPoint(3, 3), "#0F1F2E"},
        {"status bar", QPoint(3, status.top()), "#222222"},
        {"status bar bottom", QPoint(556, 639), "#222222"},
    };
    for (const auto& sample : samples) {
        QVERIFY2(colour_at(image, sample.at) == QLatin1String(sample.colour),
                 qPrintable(QStringLiteral("%1 at (%2,%3) is %4")
                                .arg(QLatin1String(sample.where))
                                .arg(sample.at.x())
                                .arg(sample.at.y())
                                .arg(colour_at(image, sample.at))));
    }
}

void WindowLayoutTest::regions_sit_where_they_belong() {
    QCOMPARE(window_rect(widget("title_band")), QRect(0, 0, 560, 60));
    QCOMPARE(window_rect(app_->status_bar), QRect(0, 610, 560, 30));
    QCOMPARE(window_rect(app_->lbl_status), QRect(0, 610, 560, 30));

    const QImage image = grab_window();
    // The title is centred in its band both ways.
    const QRect title_ink = ink_bounds(image, QRect(0, 0, 560, 60), QColor(0x08, 0x41, 0x10));
    QVERIFY2(qAbs(title_ink.center().x() - 280) <= 2 && qAbs(title_ink.center().y() - 30) <= 2,
             qPrintable(QStringLiteral("title ink at %1,%2")
                            .arg(title_ink.center().x())
                            .arg(title_ink.center().y())));
    // The status text starts after the bar's inner padding of 15 and is centred vertically.
    const QRect status_ink = ink_bounds(image, QRect(0, 610, 560, 30), QColor(0x22, 0x22, 0x22));
    QVERIFY2(status_ink.left() >= 15 && status_ink.left() <= 17,
             qPrintable(QString::number(status_ink.left())));
    QVERIFY(qAbs(status_ink.center().y() - 625) <= 2);
    // Row captions are aligned left after the grid's padding of 25 and their margin of 10.
    const QRect caption_ink = ink_bounds(image, window_rect(widget("lbl_row_pm25")), Qt::black);
    QVERIFY2(caption_ink.left() >= 35 && caption_ink.left() <= 37,
             qPrintable(QString::number(caption_ink.left())));

    // Readout grid: three equal columns inside a padding of 25 left and right, 15 on top.
    const QRect corner = window_rect(widget("lbl_corner"));
    QCOMPARE(corner.topLeft(), QPoint(25, 75));
    const QRect row = window_rect(widget("lbl_row_pm1"));
    const QRect std_cell = window_rect(app_->lbl_std1);
    const QRect atm_cell = window_rect(app_->lbl_atm1);
    QCOMPARE(row.width(), 170);
    QCOMPARE(std_cell, QRect(195, row.y(), 170, row.height()));
    QCOMPARE(atm_cell, QRect(365, row.y(), 170, row.height()));
    // Rows keep their natural height and sit at the top: the spare height stays below them.
    QCOMPARE(row.top(), corner.bottom() + 1);
    QCOMPARE(window_rect(app_->lbl_std25).top(), std_cell.bottom() + 1);
    QCOMPARE(window_rect(app_->lbl_std10).top(), window_rect(app_->lbl_std25).bottom() + 1);
    QCOMPARE(std_cell.height(),
             qMax(widget("lbl_row_pm1")->sizeHint().height(), app_->lbl_std1->sizeHint().height()));
    const QRect readout = window_rect(widget("readout_panel"));
    QCOMPARE(readout.top(), 60);
    QVERIFY(readout.bottom() - window_rect(app_->lbl_std10).bottom() > 100);

    // Divider: 30 in from both sides, 5 of space above and below.
    const QRect divider = window_rect(widget("divider"));
    QCOMPARE(divider, QRect(30, readout.bottom() + 1 + 5, 500, 1));
    const QRect controls = window_rect(widget("control_area"));
    QCOMPARE(controls.top(), divider.bottom() + 1 + 5);
    QCOMPARE(controls.bottom() + 1, 610);  // the control area ends on the status bar

    // Control area: padding 10 top and bottom; every row centred; the record row ends it.
    const QRect config = window_rect(app_->lbl_config_title);
    QCOMPARE(config.top(), controls.top() + 10);
    const QRect down = window_rect(widget("btn_interval_down"));
    const QRect up = window_rect(widget("btn_interval_up"));
    const QRect usb = window_rect(app_->btn_usb_connect);
    const QRect ble = window_rect(app_->btn_ble_connect);
    const QRect record = window_rect(app_->btn_record);
    for (const QRect& centred : {config, down | up, usb | ble, record}) {
        QVERIFY2(qAbs(centred.center().x() - 280) <= 1, qPrintable(QString::number(centred.x())));
    }
    QCOMPARE(record.bottom() + 1 + 8 + 10, 610);
    // Stepper and connect rows, each with 5 above and below.
    const QRect box = window_rect(app_->lbl_interval_box);  // includes its own margins of 5
    QCOMPARE(box.top(), config.bottom() + 1 + 5);
    QCOMPARE(usb.top(), box.bottom() + 1 + 5 + 5);
    QCOMPARE(record.top(), usb.bottom() + 1 + 5 + 8);
    QCOMPARE(down.right() + 1, box.left());
    QCOMPARE(box.right() + 1, up.left());

    // Widths in characters of each widget's own font, plus border (and the buttons' margins).
    const int box_char = QFontMetrics(app_->lbl_interval_box->font()).averageCharWidth();
    QCOMPARE(box.width(), 8 * box_char + 2);
    const int button_char = QFontMetrics(app_->btn_usb_connect->font()).averageCharWidth();
    QCOMPARE(usb.width(), 18 * button_char + 2 + 16);
    QCOMPARE(ble.width(), usb.width());
    QCOMPARE(ble.left(), usb.right() + 1);
}

void WindowLayoutTest::window_keeps_its_size() {
    QWidget* window = test_->window;
    QCOMPARE(window->size(), QSize(560, 640));
    QCOMPARE(window->minimumSize(), QSize(560, 640));
    QCOMPARE(window->maximumSize(), QSize(560, 640));
    QCOMPARE(window->windowTitle(), QStringLiteral("Quellaris"));

    // Long texts are cut, not wrapped: neither the window nor any region changes size.
    const QRect controls = window_rect(widget("control_area"));
    app_->_update_status_network_bar(
        QStringLiteral("FAILED"),
        QStringLiteral("USB Port Access Denied: ") + QString(300, QLatin1Char('x')));
    drain_posted(*app_);
    app_->lbl_config_title->setText(QStringLiteral("Record data every 123456789012 seconds"));
    settle();
    window->resize(900, 900);
    settle();
    QCOMPARE(window->size(), QSize(560, 640));
    QCOMPARE(window->minimumSize(), QSize(560, 640));
    QCOMPARE(window_rect(app_->status_bar), QRect(0, 610, 560, 30));
    QCOMPARE(window_rect(widget("control_area")), controls);
}

void WindowLayoutTest::arrows_do_not_change_when_pressed_or_hovered() {
    // The record button in the connected look does change under the pointer and when pressed,
    // which shows that both ways of provoking the change work here.
    app_->_update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("up"));
    drain_posted(*app_);
    const auto look = [](QPushButton* button) { return button->grab().toImage(); };
    const auto pressed = [&look](QPushButton* button) {
        button->setDown(true);
        const QImage image = look(button);
        button->setDown(false);
        return image;
    };
    const auto hovered = [this, &look](QPushButton* button) {
        QTest::mouseMove(button, button->rect().center());
        settle();
        const QImage image = look(button);
        QTest::mouseMove(test_->window, QPoint(3, 3));
        settle();
        return image;
    };
    QVERIFY(pressed(app_->btn_record) != look(app_->btn_record));
    QVERIFY(hovered(app_->btn_record) != look(app_->btn_record));

    for (const char* name : {"btn_interval_down", "btn_interval_up"}) {
        auto* arrow = widget<QPushButton>(name);
        const QImage normal = look(arrow);
        QVERIFY2(pressed(arrow) == normal, name);
        QVERIFY2(hovered(arrow) == normal, name);
        // A real click leaves no mark behind.
        QTest::mouseClick(arrow, Qt::LeftButton);
        settle();
        QVERIFY2(look(arrow) == normal, name);
    }
}

void WindowLayoutTest::elapsed_time_line_moves_only_the_control_area() {
    QList<QWidget*> fixed{widget("title_band"), app_->status_bar};
    for (auto* cell : widget("readout_panel")->findChildren<QLabel*>()) fixed.append(cell);
    QList<QWidget*> control_rows{app_->lbl_config_title, app_->lbl_interval_box,
                                 app_->btn_usb_connect,  app_->btn_ble_connect,
                                 app_->btn_record,       widget("divider")};
    std::map<QWidget*, QRect> before;
    for (QWidget* w : fixed + control_rows) before[w] = window_rect(w);
    const QRect readout_before = window_rect(widget("readout_panel"));

    app_->lbl_stopwatch->setText(QStringLiteral("Elapsed Time: 12345s"));
    app_->lbl_stopwatch->show();
    settle();
    const QRect stopwatch = window_rect(app_->lbl_stopwatch);
    QVERIFY(app_->lbl_stopwatch->isVisible());
    // The last row of the control area, below the record row, centred, margins of 5 included.
    QCOMPARE(stopwatch.top(), window_rect(app_->btn_record).bottom() + 1 + 8);
    QCOMPARE(stopwatch.bottom() + 1 + 10, 610);
    QVERIFY(qAbs(stopwatch.center().x() - 280) <= 1);
    const QRect stopwatch_ink = ink_bounds(grab_window(), stopwatch, Qt::black);
    QVERIFY(stopwatch_ink.top() >= stopwatch.top() + 5);
    QVERIFY(stopwatch_ink.bottom() <= stopwatch.bottom() - 5);

    // The readout panel's spare space gives up exactly the new row's height; the title, the
    // readout rows and the status bar stay; the divider and control rows move up together.
    const int shift = stopwatch.height();
    QCOMPARE(window_rect(widget("readout_panel")).height(), readout_before.height() - shift);
    for (QWidget* w : fixed) QCOMPARE(window_rect(w), before[w]);
    for (QWidget* w : control_rows) QCOMPARE(window_rect(w), before[w].translated(0, -shift));

    app_->lbl_stopwatch->hide();
    settle();
    for (QWidget* w : fixed + control_rows) QCOMPARE(window_rect(w), before[w]);
    QCOMPARE(test_->window->size(), QSize(560, 640));
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
