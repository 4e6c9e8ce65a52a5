#include "viewer/profile_view.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "viewer/chart_accessibility.h"
#include "viewer/profile_paint.h"

ProfileView::ProfileView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setFocusPolicy(Qt::StrongFocus);
    // Before the first accessibility event asks for this view's interface.
    install_chart_accessibility();
    setAccessibleName(tr("Profiles"));
}

void ProfileView::set_hours(std::span<const HourlyMeans> hours, SeriesSet set,
                            const QTimeZone& zone) {
    all_ = hour_of_day_profile(hours, set, zone);
    weekdays_ = hour_of_day_profile(hours, set, zone, DayKind::Weekdays);
    weekends_ = hour_of_day_profile(hours, set, zone, DayKind::Weekends);
    week_ = weekday_profile(hours, set, zone);
    describe_chart(this, profile_description(all_, week_));
    update();
}

void ProfileView::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (all_.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, tr("No hours to show yet"));
        return;
    }
    // Hour of day across the top two thirds, day of week below; PM2.5 left, PM10 right.
    const QRectF whole = QRectF(rect()).adjusted(8, 8, -8, -8);
    const double half = whole.width() / 2;
    const double upper = whole.height() * 0.6;
    for (const Pollutant pollutant : {Pollutant::Pm2_5, Pollutant::Pm10}) {
        const double left = whole.left() + (pollutant == Pollutant::Pm2_5 ? 0 : half);
        paint_profile(painter, QRectF(left, whole.top(), half - 8, upper - 8),
                      hour_of_day_plot(all_, weekdays_, weekends_, pollutant));
        paint_profile(painter, QRectF(left, whole.top() + upper, half - 8, whole.height() - upper),
                      weekday_plot(week_, pollutant));
    }
}

void ProfileView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ProfileView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
