// The viewer with the keyboard alone: the choices by their mnemonics, a calendar day chosen by
// the arrows and opened with Enter, the summary's series toggled with Space, an episode shown
// with Enter; and no menu with one mnemonic twice.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>

#include "logfile/log_row.h"
#include "viewer/air_quality_pane.h"
#include "viewer/calendar_profile_pane.h"
#include "viewer/calendar_view.h"
#include "viewer/episode_list.h"
#include "viewer/history_model.h"
#include "viewer/log_chart.h"
#include "viewer/summary_table.h"
#include "viewer/viewer_window.h"

namespace {

constexpr int DEADLINE_MS = 60'000;

// The key a text's mnemonic is pressed with ("Save &report…" → 'R'), or none; "&&" is an
// ampersand shown, not a mnemonic.
QChar mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

// The keys that appear more than once among `texts`' mnemonics.
QString repeated_mnemonics(const QStringList& texts) {
    QString seen;
    QString repeated;
    for (const QString& text : texts) {
        const QChar key = mnemonic(text);
        if (key.isNull()) continue;
        if (seen.contains(key) && !repeated.contains(key)) repeated += key;
        seen += key;
    }
    return repeated;
}

// Presses Tab until `target` has the focus; false if it never gets it.
bool tab_to(QWidget* window, QWidget* target) {
    for (int press = 0; press < 60; ++press) {
        if (QApplication::focusWidget() == target) return true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

}  // namespace

class ViewerKeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mnemonics_are_unique();
    void labels_reach_the_choices();
    void arrows_and_enter_open_a_calendar_day();
    void space_toggles_a_series();
    void enter_shows_an_episode();

private:
    QTemporaryDir dir_;
    QString log_;
    std::unique_ptr<ViewerWindow> window_;
};

void ViewerKeyboardTest::initTestCase() {
    // Two hours of rows a minute apart on 1 July, PM2.5 at 90 from 10:30 to 11:00: one episode;
    // and two hours more on 3 July, so the calendar has a day without rows between.
    log_ = dir_.filePath(QStringLiteral("pm_log_20260701_100000.txt"));
    QFile file(log_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log_header_line());
    int index = 0;
    for (const int day : {1, 3}) {
        const QDateTime first(QDate(2026, 7, day), QTime(10, 0));
        for (int minute = 0; minute < 120; ++minute) {
            const bool episode = day == 1 && minute >= 30 && minute < 60;
            file.write(log_row_line(++index, first.addSecs(minute * 60),
                                    {"1", "2", "3", "4", episode ? "90" : "8", "30"}));
        }
    }
}

void ViewerKeyboardTest::init() {
    window_ = std::make_unique<ViewerWindow>();
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->open_log(log_);
    QTRY_COMPARE_WITH_TIMEOUT(window_->patterns()->episodes()->table()->topLevelItemCount(), 1,
                              DEADLINE_MS);
}

void ViewerKeyboardTest::cleanup() { window_.reset(); }

void ViewerKeyboardTest::mnemonics_are_unique() {
    // Within each menu, and among what Alt reaches in the window: the menu bar's titles and the
    // labels of the choices.
    QStringList top_level;
    for (QAction* title : window_->menuBar()->actions()) {
        top_level << title->text();
        QVERIFY2(title->menu(), qPrintable(title->text()));
        QStringList items;
        for (QAction* item : title->menu()->actions()) items << item->text();
        QVERIFY2(repeated_mnemonics(items).isEmpty(),
                 qPrintable(title->text() + QStringLiteral(": ") + repeated_mnemonics(items)));
    }
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        if (label->buddy()) top_level << label->text();
    }
    QVERIFY2(top_level.size() >= 4, qPrintable(top_level.join(u' ')));
    QCOMPARE(repeated_mnemonics(top_level), QString());
}

void ViewerKeyboardTest::labels_reach_the_choices() {
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), window_->air_quality()->show_choice());
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), window_->air_quality()->series_choice());
    // From there the arrows choose: the next Show choice is the hourly means.
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(window_->air_quality()->mode(), ShowMode::Hourly);
}

void ViewerKeyboardTest::arrows_and_enter_open_a_calendar_day() {
    // Show, then the Calendar choice by the arrows (Calendar after Raw, Hourly, Daily, NowCast).
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::AltModifier);
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    QCOMPARE(window_->air_quality()->mode(), ShowMode::Calendar);
    CalendarView* calendar = window_->patterns()->calendar();
    QTRY_COMPARE_WITH_TIMEOUT(calendar->days().size(), std::size_t(2), DEADLINE_MS);
    QVERIFY(tab_to(window_.get(), calendar));
    // On the last day at first; the arrows go no further than the days of the recordings.
    QCOMPARE(calendar->current_date(), QDate(2026, 7, 3));
    QTest::keyClick(calendar, Qt::Key_Right);
    QTest::keyClick(calendar, Qt::Key_Down);
    QCOMPARE(calendar->current_date(), QDate(2026, 7, 3));
    // The day the keyboard is on is marked.
    const QImage before = calendar->grab().toImage();
    QTest::keyClick(calendar, Qt::Key_Left);
    QCOMPARE(calendar->current_date(), QDate(2026, 7, 2));
    const QImage after = calendar->grab().toImage();
    const QRect mark = calendar->cell_of(QDate(2026, 7, 3)).toAlignedRect().adjusted(-3, -3, 3, 3);
    QVERIFY(before.copy(mark) != after.copy(mark));
    // The 2nd has no rows: Enter opens nothing there.
    QTest::keyClick(calendar, Qt::Key_Return);
    QCOMPARE(window_->air_quality()->mode(), ShowMode::Calendar);
    QTest::keyClick(calendar, Qt::Key_Left);
    QTest::keyClick(calendar, Qt::Key_Return);
    // The readings of 1 July: a day long (moved to start no earlier than the history's margin),
    // with the rows of the 1st and none of the 3rd.
    QCOMPARE(window_->air_quality()->mode(), ShowMode::Raw);
    const QCPRange range = window_->chart()->time_range();
    QCOMPARE(qRound64(range.size()), 24 * 3600);
    const QDateTime rows(QDate(2026, 7, 1), QTime(10, 0));
    QVERIFY(range.lower <= rows.toSecsSinceEpoch());
    QVERIFY(range.upper >= rows.addSecs(2 * 3600).toSecsSinceEpoch());
    QVERIFY(range.upper < rows.addDays(2).toSecsSinceEpoch());
}

void ViewerKeyboardTest::space_toggles_a_series() {
    auto* summary = window_->findChild<SummaryTable*>();
    QVERIFY(summary);
    QVERIFY(tab_to(window_.get(), summary));
    // The first series, then one down.
    QTest::keyClick(summary, Qt::Key_Space);
    QVERIFY(!summary->series_checked(0));
    QVERIFY(!window_->chart()->series_visible(0));
    QTest::keyClick(summary, Qt::Key_Down);
    QTest::keyClick(summary, Qt::Key_Space);
    QVERIFY(!summary->series_checked(1));
    QVERIFY(!window_->chart()->series_visible(1));
    QTest::keyClick(summary, Qt::Key_Space);
    QVERIFY(summary->series_checked(1));
    QVERIFY(window_->chart()->series_visible(1));
    QVERIFY(!summary->series_checked(0));
    // And Tab goes on past the table, not through its cells.
    QTest::keyClick(summary, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != summary);
}

void ViewerKeyboardTest::enter_shows_an_episode() {
    QTreeWidget* episodes = window_->patterns()->episodes()->table();
    QVERIFY(tab_to(window_.get(), episodes));
    QTest::keyClick(episodes, Qt::Key_Home);
    QTest::keyClick(episodes, Qt::Key_Return);
    // The episode, 10:30 to 11:00, with a quarter of its length before and after; the view
    // showed the whole two hours before.
    const QCPRange range = window_->chart()->time_range();
    const qint64 start = QDateTime(QDate(2026, 7, 1), QTime(10, 30)).toSecsSinceEpoch();
    QCOMPARE(qRound64(range.lower), start - 450);
    QCOMPARE(qRound64(range.upper), start + 30 * 60 + 450);
}

QTEST_MAIN(ViewerKeyboardTest)
#include "viewer_keyboard_test.moc"
