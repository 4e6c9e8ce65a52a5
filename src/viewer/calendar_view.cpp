#include "viewer/calendar_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "airquality/period_sums.h"
#include "viewer/calendar_accessibility.h"
#include "viewer/calendar_paint.h"

CalendarView::CalendarView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Before the first accessibility event asks for this view's interface.
    install_calendar_accessibility();
    setAccessibleName(tr("Calendar"));
    setAccessibleDescription(
        tr("Each day's PM2.5 mean with its AQI category. Enter shows the day's readings."));
}

void CalendarView::set_days(std::vector<CalendarDay> days) {
    days_ = std::move(days);
    // The cells are other days now: a screen reader reads the table afresh.
    QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    set_current_date(in_range(current_) ? current_ : days_.empty() ? QDate() : days_.back().date);
    update();
}

QRectF CalendarView::area() const { return QRectF(rect()).adjusted(12, 12, -12, -12); }

QRectF CalendarView::cell_of(const QDate& date) const {
    return calendar_cell(area(), days_, date).value_or(QRectF());
}

QDate CalendarView::first_monday() const {
    if (days_.empty()) return {};
    const QDate first = days_.front().date;
    return first.addDays(1 - first.dayOfWeek());
}

int CalendarView::week_count() const {
    if (days_.empty()) return 0;
    return static_cast<int>(first_monday().daysTo(days_.back().date) / 7 + 1);
}

QDate CalendarView::date_of_cell(int index) const {
    if (index < 0 || index >= week_count() * 7) return {};
    return first_monday().addDays(index);
}

int CalendarView::cell_of_date(const QDate& date) const {
    if (days_.empty() || !date.isValid()) return -1;
    const qint64 index = first_monday().daysTo(date);
    return index >= 0 && index < week_count() * 7 ? static_cast<int>(index) : -1;
}

bool CalendarView::in_range(const QDate& date) const {
    return !days_.empty() && date >= days_.front().date && date <= days_.back().date;
}

const CalendarDay* CalendarView::day_of(const QDate& date) const {
    const auto at = std::lower_bound(
        days_.begin(), days_.end(), date,
        [](const CalendarDay& day, const QDate& wanted) { return day.date < wanted; });
    return at != days_.end() && at->date == date ? &*at : nullptr;
}

void CalendarView::set_current_date(const QDate& date) {
    const QDate wanted = days_.empty() || !date.isValid()
                             ? QDate()
                             : std::clamp(date, days_.front().date, days_.back().date);
    if (wanted == current_) return;
    current_ = wanted;
    update();
    announce_current();
}

void CalendarView::open_day(const QDate& date) {
    const CalendarDay* day = day_of(date);
    if (day == nullptr) return;
    emit day_chosen(day->start_msecs / 1000.0, (day->start_msecs + MSECS_PER_DAY) / 1000.0);
}

void CalendarView::announce_current() const {
    const int index = cell_of_date(current_);
    if (!hasFocus() || index < 0) return;
    QAccessibleEvent event(const_cast<CalendarView*>(this), QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

void CalendarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (days_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, tr("No days to show yet"));
        return;
    }
    paint_calendar(painter, area(), days_);
    if (!hasFocus() || !current_.isValid()) return;
    // The day the keyboard is on: black inside white, seen on every category's colour.
    const QRectF cell = cell_of(current_).adjusted(-2, -2, 2, 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 5));
    painter.drawRect(cell);
    painter.setPen(QPen(Qt::black, 2.5));
    painter.drawRect(cell);
}

void CalendarView::mousePressEvent(QMouseEvent* event) {
    const std::optional<QDate> date = calendar_date_at(area(), days_, event->position());
    if (!date) return;
    if (in_range(*date)) set_current_date(*date);
    open_day(*date);
}

void CalendarView::keyPressEvent(QKeyEvent* event) {
    if (days_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Left:
            set_current_date(current_.addDays(-1));
            break;
        case Qt::Key_Right:
            set_current_date(current_.addDays(1));
            break;
        case Qt::Key_Up:
            set_current_date(current_.addDays(-7));
            break;
        case Qt::Key_Down:
            set_current_date(current_.addDays(7));
            break;
        case Qt::Key_PageUp:
            set_current_date(current_.addMonths(-1));
            break;
        case Qt::Key_PageDown:
            set_current_date(current_.addMonths(1));
            break;
        case Qt::Key_Home:
            set_current_date(days_.front().date);
            break;
        case Qt::Key_End:
            set_current_date(days_.back().date);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            open_day(current_);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CalendarView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    announce_current();
}

void CalendarView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
