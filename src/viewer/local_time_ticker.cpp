#include "viewer/local_time_ticker.h"

#include <QDateTime>

#include "viewer/time_axis_ticks.h"

LocalTimeTicker::LocalTimeTicker(QCPAxis* axis, QTimeZone zone) : axis_(axis), zone_(zone) {}

void LocalTimeTicker::generate(const QCPRange& range, const QLocale&, QChar, int,
                               QVector<double>& ticks, QVector<double>* sub_ticks,
                               QVector<QString>* tick_labels) {
    ticks.clear();
    if (sub_ticks != nullptr) sub_ticks->clear();
    if (tick_labels != nullptr) tick_labels->clear();
    for (const TimeTick& tick : time_axis_ticks(range.lower, range.upper, zone_, axis_width())) {
        ticks.append(static_cast<double>(tick.secs));
        if (tick_labels != nullptr) tick_labels->append(tick.label);
    }
}

int LocalTimeTicker::axis_width() {
    // Ticks are made before this redraw's layout: the axis still has the width it was given for
    // the last viewport, and a new viewport (a resized window, an export at another size) changes
    // it by as much. Before any layout, the viewport's width is the best guess.
    const int viewport_width = axis_->parentPlot()->viewport().width();
    const int width = laid_out_viewport_width_ == 0
                          ? viewport_width
                          : axis_->axisRect()->width() + viewport_width - laid_out_viewport_width_;
    laid_out_viewport_width_ = viewport_width;
    return width;
}

void set_local_time_ticker(QCPAxis* axis) {
    QTimeZone zone = QTimeZone::systemTimeZone();
    // A zone Qt cannot name (an odd TZ): the clock's offset now, without its changes.
    if (!zone.isValid()) zone = QTimeZone(QDateTime::currentDateTime().offsetFromUtc());
    axis->setTicker(QSharedPointer<LocalTimeTicker>::create(axis, zone));
}
