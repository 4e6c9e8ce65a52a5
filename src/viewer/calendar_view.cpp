#include "viewer/calendar_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "airquality/period_sums.h"
#include "viewer/calendar_paint.h"

CalendarView::CalendarView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
}

void CalendarView::set_days(std::vector<CalendarDay> days) {
    days_ = std::move(days);
    update();
}

QRectF CalendarView::area() const { return QRectF(rect()).adjusted(12, 12, -12, -12); }

QRectF CalendarView::cell_of(const QDate& date) const {
    return calendar_cell(area(), days_, date).value_or(QRectF());
}

void CalendarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (days_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, tr("No days to show yet"));
        return;
    }
    paint_calendar(painter, area(), days_);
}

void CalendarView::mousePressEvent(QMouseEvent* event) {
    const std::optional<QDate> date = calendar_date_at(area(), days_, event->position());
    if (!date) return;
    for (const CalendarDay& day : days_) {
        if (day.date != *date) continue;
        emit day_chosen(day.start_msecs / 1000.0, (day.start_msecs + MSECS_PER_DAY) / 1000.0);
        return;
    }
}
