#include "viewer/air_quality_chart.h"

#include <cmath>

#include "airquality/air_quality_note.h"
#include "airquality/aqi.h"
#include "airquality/who_guidelines.h"
#include "viewer/local_time_ticker.h"
#include "viewer/plot_outline.h"
#include "viewer/viewer_series.h"

namespace {

// EPA's category colours, made faint so the steps stay readable over them.
QColor category_colour(AqiCategory category) {
    static const std::array<QColor, 6> colours{QColor(0, 228, 0, 45),    QColor(255, 255, 0, 60),
                                               QColor(255, 126, 0, 45),  QColor(255, 0, 0, 40),
                                               QColor(143, 63, 151, 40), QColor(126, 0, 35, 40)};
    return colours[static_cast<int>(category)];
}

QString set_name(SeriesSet set) { return set == SeriesSet::Std ? "STD" : "ATM"; }

}  // namespace

AirQualityChart::AirQualityChart(QWidget* parent) : QCustomPlot(parent) {
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), QFont(font().family(), 9));
    plotLayout()->addElement(0, 0, title_);
    plots_[0].rect = axisRect();
    plots_[1].rect = new QCPAxisRect(this);
    plotLayout()->addElement(2, 0, plots_[1].rect);
    auto* margins = new QCPMarginGroup(this);
    const auto ticker = local_time_ticker(QStringLiteral("dd MMM\nHH:mm"));
    for (Plot& plot : plots_) {
        plot.rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        plot.rect->axis(QCPAxis::atBottom)->setTicker(ticker);
        plot.rect->setupFullAxesBox(false);
        plot.rect->axis(QCPAxis::atTop)->setTickLabels(false);
        plot.rect->axis(QCPAxis::atRight)->setTickLabels(false);
        plot.rect->axis(QCPAxis::atLeft)->setRangeLower(0);
        plot.rect->insetLayout()->addElement(new QCPLegend, Qt::AlignTop | Qt::AlignLeft);
    }
}

void AirQualityChart::clear_plots() {
    clearGraphs();
    clearItems();
    for (Plot& plot : plots_) {
        plot.valid.clear();
        plot.faint.clear();
        plot.bands.clear();
        plot.who_line = nullptr;
        plot.given.clear();
        static_cast<QCPLegend*>(plot.rect->insetLayout()->elementAt(0))->clearItems();
    }
}

void AirQualityChart::show_figures(ShowMode mode, std::span<const HourlyMeans> hours,
                                   std::span<const DailyMeans> days, SeriesSet set) {
    mode_ = mode;
    clear_plots();
    const auto& series = series_table();
    if (mode == ShowMode::Hourly) {
        title_->setText(
            tr("Hourly means (faint: less than 75 % of the hour measured) — %1").arg(note_));
        for (const SeriesInfo& info : series) {
            Plot& plot = plots_[info.group == SeriesGroup::Std ? 0 : 1];
            add_periods(plot, hourly_points(hours, info.column), info.colour, info.name);
        }
        for (int i = 0; i < 2; ++i) {
            plots_[i]
                .rect->axis(QCPAxis::atLeft)
                ->setLabel(i == 0 ? tr("STD µg/m³") : tr("ATM µg/m³"));
            fit_values(plots_[i], 10);
        }
    } else {
        const bool daily = mode == ShowMode::Daily;
        title_->setText((daily ? tr("Daily means of %1 (faint: fewer than 18 valid hours)")
                               : tr("NowCast of %1, hourly, with the US EPA AQI categories"))
                            .arg(set_name(set)) +
                        QStringLiteral(" — ") + note_);
        for (const Pollutant pollutant : {Pollutant::Pm2_5, Pollutant::Pm10}) {
            Plot& plot = plots_[pollutant == Pollutant::Pm2_5 ? 0 : 1];
            const SeriesInfo& info = series[pollutant_column(set, pollutant)];
            add_bands(plot, pollutant);
            const std::vector<PeriodPoint> points =
                daily ? daily_points(days, info.column) : nowcast_points(hours, set, pollutant);
            add_periods(plot, points, info.colour,
                        daily ? info.name : tr("NowCast %1").arg(info.name));
            if (daily) add_who_line(plot, pollutant);
            plot.rect->axis(QCPAxis::atLeft)
                ->setLabel(QStringLiteral("%1 µg/m³").arg(pollutant_name(pollutant)));
            // Enough of the scale to show the first bands and the guideline.
            fit_values(plot, 1.3 * who_daily_guideline(pollutant));
        }
    }
    paint_when_shown();
}

void AirQualityChart::add_periods(Plot& plot, const std::vector<PeriodPoint>& points,
                                  const QColor& colour, const QString& name) {
    QCPAxis* x = plot.rect->axis(QCPAxis::atBottom);
    QCPAxis* y = plot.rect->axis(QCPAxis::atLeft);
    QCPGraph* valid = addGraph(x, y);
    QCPGraph* faint = addGraph(x, y);
    valid->setPen(QPen(colour, 2));
    valid->setName(name);
    QColor pale = colour;
    pale.setAlpha(90);
    faint->setPen(QPen(pale, 1.5, Qt::DashLine));
    faint->removeFromLegend();
    QCPLegend* legend = static_cast<QCPLegend*>(plot.rect->insetLayout()->elementAt(0));
    legend->addItem(new QCPPlottableLegendItem(legend, valid));
    // Two points per period and a gap after it: a step that never joins the next period. Handed
    // over whole, already sorted, as a year of hours is many points.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVector<QCPGraphData> valid_data;
    QVector<QCPGraphData> faint_data;
    for (const PeriodPoint& point : points) {
        QVector<QCPGraphData>& data = point.valid ? valid_data : faint_data;
        data.append({point.start_secs, point.value});
        data.append({point.end_secs, point.value});
        data.append({point.end_secs, nan});
    }
    valid->data()->set(valid_data, true);
    faint->data()->set(faint_data, true);
    plot.valid.push_back(valid);
    plot.faint.push_back(faint);
    plot.given.push_back(points);
}

void AirQualityChart::add_bands(Plot& plot, Pollutant pollutant) {
    QCPAxis* y = plot.rect->axis(QCPAxis::atLeft);
    for (const AqiBand& band : aqi_bands(pollutant)) {
        auto* rect = new QCPItemRect(this);
        rect->setClipAxisRect(plot.rect);
        rect->setLayer(QStringLiteral("background"));
        for (QCPItemPosition* corner : {rect->topLeft, rect->bottomRight}) {
            corner->setTypeX(QCPItemPosition::ptAxisRectRatio);
            corner->setAxisRect(plot.rect);
            corner->setAxes(plot.rect->axis(QCPAxis::atBottom), y);
        }
        rect->topLeft->setCoords(0, band.high);
        rect->bottomRight->setCoords(1, band.low);
        rect->setPen(Qt::NoPen);
        rect->setBrush(category_colour(band.category));
        plot.bands.push_back(rect);
    }
}

void AirQualityChart::add_who_line(Plot& plot, Pollutant pollutant) {
    const double level = who_daily_guideline(pollutant);
    auto* line = new QCPItemStraightLine(this);
    line->setClipAxisRect(plot.rect);
    for (QCPItemPosition* point : {line->point1, line->point2}) {
        point->setAxes(plot.rect->axis(QCPAxis::atBottom), plot.rect->axis(QCPAxis::atLeft));
        point->setTypeX(QCPItemPosition::ptAxisRectRatio);
        point->setAxisRect(plot.rect);
    }
    line->point1->setCoords(0, level);
    line->point2->setCoords(1, level);
    line->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    auto* label = new QCPItemText(this);
    label->setClipAxisRect(plot.rect);
    label->position->setAxes(plot.rect->axis(QCPAxis::atBottom), plot.rect->axis(QCPAxis::atLeft));
    label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
    label->position->setAxisRect(plot.rect);
    label->position->setCoords(0.995, level);
    label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    label->setText(tr("WHO 2021 24-hour guideline %1 µg/m³").arg(level));
    label->setColor(QColor(90, 90, 90));
    plot.who_line = line;
}

void AirQualityChart::fit_values(Plot& plot, double at_least) {
    double highest = 0;
    for (const auto* graphs : {&plot.valid, &plot.faint}) {
        for (QCPGraph* graph : *graphs) {
            bool found = false;
            const QCPRange range = graph->getValueRange(found);
            if (found) highest = std::max(highest, range.upper);
        }
    }
    plot.rect->axis(QCPAxis::atLeft)->setRange(0, std::max(highest * 1.1, at_least));
}

void AirQualityChart::set_time_range(double from_secs, double to_secs) {
    for (Plot& plot : plots_) plot.rect->axis(QCPAxis::atBottom)->setRange(from_secs, to_secs);
    paint_when_shown();
}

void AirQualityChart::paint_when_shown() {
    // Behind the readings it follows every change of the view: painting it there costs as much
    // as painting the readings, for nothing.
    if (!isVisible()) {
        painted_outline_.clear();
        return;
    }
    // From what it was given: the range, the periods, the choice shown.
    PlotOutline outline;
    outline.add(static_cast<qint64>(mode_));
    outline.add(qHash(title_->text()));
    for (const Plot& plot : plots_) {
        const QCPRange keys = plot.rect->axis(QCPAxis::atBottom)->range();
        const QCPRange values = plot.rect->axis(QCPAxis::atLeft)->range();
        outline.add_plot(keys.lower, keys.upper, values.lower, values.upper, plot.rect->width(),
                         plot.rect->height());
        outline.add(static_cast<qint64>(plot.bands.size()));
        outline.add(plot.who_line != nullptr ? 1 : 0);
        for (const std::vector<PeriodPoint>& points : plot.given) {
            outline.begin_line(true);
            for (const PeriodPoint& point : points) {
                // Faint periods apart from valid ones: they are drawn otherwise.
                outline.add(point.valid ? 1 : 0);
                outline.add_point(point.start_secs, point.value);
                outline.add_point(point.end_secs, point.value);
            }
        }
    }
    if (outline == painted_outline_) return;
    painted_outline_ = std::move(outline);
    replot(QCustomPlot::rpQueuedReplot);
}

void AirQualityChart::showEvent(QShowEvent* event) {
    QCustomPlot::showEvent(event);
    paint_when_shown();
}

void AirQualityChart::resizeEvent(QResizeEvent* event) {
    painted_outline_.clear();
    QCustomPlot::resizeEvent(event);
}

int AirQualityChart::periods_drawn(int plot, bool valid) const {
    int periods = 0;
    for (const QCPGraph* graph : valid ? plots_[plot].valid : plots_[plot].faint) {
        periods += graph->dataCount() / 3;
    }
    return periods;
}

bool AirQualityChart::who_line_shown(int plot) const { return plots_[plot].who_line != nullptr; }

int AirQualityChart::bands_shown(int plot) const {
    return static_cast<int>(plots_[plot].bands.size());
}
