#include "viewer/profile_paint.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

const QColor BAND(70, 130, 200, 60);
const QColor MEAN(30, 90, 170);

std::vector<std::optional<double>> values_of(std::span<const ProfileBin> bins, Pollutant pollutant,
                                             std::optional<double> ProfileStats::*field) {
    std::vector<std::optional<double>> values;
    values.reserve(bins.size());
    for (const ProfileBin& bin : bins) values.push_back(bin.of(pollutant).*field);
    return values;
}

// The translators' context of the profiles' texts.
struct Profiles {
    Q_DECLARE_TR_FUNCTIONS(Profiles)
};

// A step of 1, 2 or 5 × 10ⁿ giving about five ticks up to `top`.
double tick_step(double top) {
    const double rough = top / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) return factor * power;
    }
    return 10 * power;
}

QFont font_of(const QFont& base, double pixels) {
    QFont font = base;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

}  // namespace

ProfilePlot hour_of_day_plot(std::span<const ProfileBin> all, std::span<const ProfileBin> weekdays,
                             std::span<const ProfileBin> weekends, Pollutant pollutant) {
    ProfilePlot plot;
    plot.title =
        Profiles::tr("%1 by hour of day on the local clock (µg/m³)").arg(pollutant_name(pollutant));
    for (int hour = 0; hour < static_cast<int>(all.size()); ++hour) {
        plot.group_labels << (hour % 3 == 0 ? QString::number(hour) : QString());
    }
    plot.band_low = values_of(all, pollutant, &ProfileStats::p25);
    plot.band_high = values_of(all, pollutant, &ProfileStats::p75);
    plot.lines.push_back({Profiles::tr("all days (band: 25–75 %)"),
                          values_of(all, pollutant, &ProfileStats::mean), QPen(MEAN, 2)});
    plot.lines.push_back({Profiles::tr("weekdays"),
                          values_of(weekdays, pollutant, &ProfileStats::mean),
                          QPen(QColor(40, 40, 40), 1.5, Qt::DashLine)});
    plot.lines.push_back({Profiles::tr("weekends"),
                          values_of(weekends, pollutant, &ProfileStats::mean),
                          QPen(QColor(220, 90, 20), 1.5, Qt::DotLine)});
    return plot;
}

ProfilePlot weekday_plot(std::span<const ProfileBin> weekdays, Pollutant pollutant) {
    ProfilePlot plot;
    plot.title = Profiles::tr("%1 by day of week (µg/m³)").arg(pollutant_name(pollutant));
    const QLocale locale;
    for (int day = 1; day <= static_cast<int>(weekdays.size()); ++day) {
        plot.group_labels << locale.dayName(day, QLocale::ShortFormat);
    }
    plot.band_low = values_of(weekdays, pollutant, &ProfileStats::p25);
    plot.band_high = values_of(weekdays, pollutant, &ProfileStats::p75);
    plot.lines.push_back({Profiles::tr("mean (band: 25–75 %)"),
                          values_of(weekdays, pollutant, &ProfileStats::mean), QPen(MEAN, 2)});
    return plot;
}

void paint_profile(QPainter& painter, const QRectF& area, const ProfilePlot& plot) {
    const auto groups = static_cast<int>(plot.group_labels.size());
    if (groups == 0 || area.width() <= 0 || area.height() <= 0) return;
    const double text = std::clamp(area.height() / 20, 1.0, area.width() / 36);
    const QFont base = painter.font();
    painter.save();
    painter.setFont(font_of(base, text * 1.1));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), text * 1.8),
                     Qt::AlignLeft | Qt::AlignVCenter, plot.title);

    const QRectF chart = area.adjusted(text * 3.5, text * 2.2, -text * 0.5, -text * 3.8);
    double top = 0;
    for (const auto* values : {&plot.band_high}) {
        for (const auto& value : *values) top = std::max(top, value.value_or(0));
    }
    for (const ProfileLine& line : plot.lines) {
        for (const auto& value : line.values) top = std::max(top, value.value_or(0));
    }
    if (top <= 0) top = 1;
    const double step = tick_step(top * 1.05);
    top = std::ceil(top * 1.05 / step) * step;
    const auto x_of = [&](int group) {
        return chart.left() + (group + 0.5) * chart.width() / groups;
    };
    const auto y_of = [&](double value) { return chart.bottom() - value / top * chart.height(); };

    // Grid and axes.
    painter.setFont(font_of(base, text));
    for (double tick = 0; tick <= top + step / 2; tick += step) {
        const double y = y_of(tick);
        painter.setPen(QPen(QColor(225, 225, 225), 0));
        painter.drawLine(QPointF(chart.left(), y), QPointF(chart.right(), y));
        painter.setPen(QColor(70, 70, 70));
        painter.drawText(QRectF(area.left(), y - text, text * 3.2, 2 * text),
                         Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(tick));
    }
    painter.setPen(QPen(QColor(120, 120, 120), 0));
    painter.drawRect(chart);
    painter.setPen(QColor(70, 70, 70));
    for (int group = 0; group < groups; ++group) {
        const QString& label = plot.group_labels[group];
        if (label.isEmpty()) continue;
        painter.drawText(
            QRectF(x_of(group) - text * 2, chart.bottom() + text * 0.2, text * 4, text * 1.4),
            Qt::AlignCenter, label);
    }

    // The band, in runs of groups that have one.
    painter.setPen(Qt::NoPen);
    painter.setBrush(BAND);
    for (int group = 0; group < groups;) {
        if (!plot.band_low[group] || !plot.band_high[group]) {
            ++group;
            continue;
        }
        QPolygonF upper;
        QPolygonF lower;
        for (; group < groups && plot.band_low[group] && plot.band_high[group]; ++group) {
            upper << QPointF(x_of(group), y_of(*plot.band_high[group]));
            lower.prepend(QPointF(x_of(group), y_of(*plot.band_low[group])));
        }
        if (upper.size() == 1) {
            const double half = chart.width() / groups / 4;
            painter.drawRect(QRectF(QPointF(upper[0].x() - half, upper[0].y()),
                                    QPointF(lower[0].x() + half, lower[0].y())));
        } else {
            painter.drawPolygon(upper + lower);
        }
    }
    painter.setBrush(Qt::NoBrush);
    // Pens are given for the screen; a page of many dots per inch draws them as thick.
    const double pen_scale = std::max(1.0, text / 14);
    const auto scaled = [pen_scale](QPen pen) {
        pen.setWidthF(pen.widthF() * pen_scale);
        return pen;
    };
    for (const ProfileLine& line : plot.lines) {
        painter.setPen(scaled(line.pen));
        QPainterPath path;
        bool drawing = false;
        for (int group = 0; group < groups && group < static_cast<int>(line.values.size());
             ++group) {
            if (!line.values[group]) {
                drawing = false;
                continue;
            }
            const QPointF point(x_of(group), y_of(*line.values[group]));
            if (drawing) {
                path.lineTo(point);
            } else {
                path.moveTo(point);
            }
            drawing = true;
        }
        painter.drawPath(path);
    }

    // Legend under the axis labels.
    double x = chart.left();
    const double y = chart.bottom() + text * 2.4;
    for (const ProfileLine& line : plot.lines) {
        painter.setPen(scaled(line.pen));
        painter.drawLine(QPointF(x, y), QPointF(x + text * 2, y));
        painter.setPen(Qt::black);
        const double width =
            QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(line.name);
        painter.drawText(QRectF(x + text * 2.4, y - text, width, text * 2),
                         Qt::AlignLeft | Qt::AlignVCenter, line.name);
        x += text * 4 + width;
    }
    painter.restore();
}
