#pragma once

#include <qcustomplot.h>

#include <QTimeZone>

// QCustomPlot's side of a time axis on the local clock: at each redraw, the ticks and labels of
// time_axis_ticks for the axis's range and width.
class LocalTimeTicker : public QCPAxisTicker {
public:
    LocalTimeTicker(QCPAxis* axis, QTimeZone zone);

    void generate(const QCPRange& range, const QLocale& locale, QChar format_char, int precision,
                  QVector<double>& ticks, QVector<double>* sub_ticks,
                  QVector<QString>* tick_labels) override;

private:
    int axis_width();

    QCPAxis* axis_;  // owns this ticker
    QTimeZone zone_;
    int laid_out_viewport_width_ = 0;
};

// Gives `axis` a LocalTimeTicker of the system's time zone.
void set_local_time_ticker(QCPAxis* axis);
