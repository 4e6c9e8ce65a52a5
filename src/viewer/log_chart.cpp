#include "viewer/log_chart.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "viewer/export_target.h"
#include "viewer/local_time_ticker.h"
#include "viewer/pinned_view.h"
#include "viewer/plot_outline.h"

namespace {

const QColor BACKGROUND(0x10, 0x10, 0x10);
const QColor PLOT_BACKGROUND(0x00, 0x00, 0x00);
const QColor AXIS_COLOUR(0xB0, 0xB0, 0xB0);
const QColor GRID_COLOUR(0x2A, 0x2A, 0x2A);

// A clean recording is not blown up to fill the plot.
constexpr double MIN_VALUE_TOP = 50.0;
// A log of a single row still gets a minute around it.
constexpr double MIN_SPAN = 60.0;
// How far the view may reach beyond the history, as a share of its length.
constexpr double MARGIN_SHARE = 0.05;

int plot_index(SeriesGroup group) { return group == SeriesGroup::Std ? 0 : 1; }

void style_axis(QCPAxis* axis) {
    axis->setBasePen(QPen(AXIS_COLOUR));
    axis->setTickPen(QPen(AXIS_COLOUR));
    axis->setSubTickPen(QPen(AXIS_COLOUR));
    axis->setTickLabelColor(AXIS_COLOUR);
    axis->setLabelColor(AXIS_COLOUR);
    axis->grid()->setPen(QPen(GRID_COLOUR, 1, Qt::SolidLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

}  // namespace

LogChart::LogChart(QWidget* parent) : QCustomPlot(parent) {
    setBackground(BACKGROUND);
    setFocusPolicy(Qt::StrongFocus);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setNoAntialiasingOnDrag(true);
    // Min/max columns make lines that zig-zag over the whole height: stroked as one wide path
    // they take seconds, as separate one-pixel segments a few milliseconds. Without
    // antialiasing, and with solid grid lines, a year's redraw takes half the time again.
    setPlottingHint(QCP::phFastPolylines, true);
    setNotAntialiasedElements(QCP::aePlottables);
    setAutoAddPlottableToLegend(false);
    plotLayout()->clear();

    auto* margins = new QCPMarginGroup(this);
    build_plot(plots_[0], SeriesGroup::Std, margins);
    build_plot(plots_[1], SeriesGroup::Atm, margins);
    plots_[0].rect->axis(QCPAxis::atBottom)->setTickLabels(false);
    plots_[1].rect->axis(QCPAxis::atBottom)->setLabel(tr("Local time"));

    ensure_lanes(1);
    for (Plot& plot : plots_) {
        connect(plot.rect->axis(QCPAxis::atBottom),
                qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                &LogChart::on_time_range_changed);
    }
    set_time_range(QCPRange(0, MIN_SPAN));
    fit_values();
}

void LogChart::build_plot(Plot& plot, SeriesGroup group, QCPMarginGroup* margins) {
    plot.rect = new QCPAxisRect(this);
    plotLayout()->addElement(plot_index(group), 0, plot.rect);
    // Its background must lie under the grid, as the plot's own first rect does.
    plot.rect->setLayer(QStringLiteral("background"));
    plot.rect->setBackground(PLOT_BACKGROUND);
    plot.rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    plot.rect->setRangeDrag(Qt::Horizontal);
    plot.rect->setRangeZoom(Qt::Horizontal);

    QCPAxis* time_axis = plot.rect->axis(QCPAxis::atBottom);
    set_local_time_ticker(time_axis);
    style_axis(time_axis);
    QCPAxis* value_axis = plot.rect->axis(QCPAxis::atLeft);
    value_axis->setLabel(group == SeriesGroup::Std ? tr("STD µg/m³") : tr("ATM µg/m³"));
    style_axis(value_axis);

    plot.legend = new QCPLegend;
    plot.rect->insetLayout()->addElement(plot.legend, Qt::AlignTop | Qt::AlignLeft);
    plot.legend->setLayer(QStringLiteral("legend"));
    plot.legend->setBrush(QColor(0, 0, 0, 170));
    plot.legend->setBorderPen(QPen(GRID_COLOUR));
    plot.legend->setTextColor(AXIS_COLOUR);
}

void LogChart::ensure_lanes(int count) {
    while (static_cast<int>(lanes_.size()) < count) {
        const bool first = lanes_.empty();
        std::array<QCPGraph*, SERIES_COUNT> lane{};
        for (const SeriesInfo& series : series_table()) {
            Plot& plot = plots_[plot_index(series.group)];
            QCPGraph* graph =
                addGraph(plot.rect->axis(QCPAxis::atBottom), plot.rect->axis(QCPAxis::atLeft));
            graph->setName(series.name);
            // An overlapping recording has dashes of its own, so two monitors never read as one
            // line.
            graph->setPen(series_pen(series, 1, static_cast<int>(lanes_.size())));
            graph->setVisible(series_visible_[series.column]);
            if (first) graph->addToLegend(plot.legend);
            lane[series.column] = graph;
        }
        lanes_.push_back(lane);
    }
}

void LogChart::set_history(const History* history) {
    history_ = history;
    raw_rows_.clear();
    history_changed();
}

void LogChart::history_changed() {
    if (history_ != nullptr) ensure_lanes(std::max(1, history_->lane_count()));
    if (pinned()) {
        apply_pin();
    } else {
        draw_range();
    }
}

void LogChart::set_series_visible(int column, bool visible) {
    series_visible_[column] = visible;
    Plot& plot = plots_[plot_index(series_table()[column].group)];
    for (auto& lane : lanes_) lane[column]->setVisible(visible);
    if (visible) {
        lanes_[0][column]->addToLegend(plot.legend);
    } else {
        lanes_[0][column]->removeFromLegend(plot.legend);
    }
    draw_range();
}

bool LogChart::series_visible(int column) const { return series_visible_[column]; }

const QCPGraph* LogChart::graph(int lane, int column) const {
    if (lane < 0 || lane >= static_cast<int>(lanes_.size())) return nullptr;
    return lanes_[lane][column];
}

void LogChart::reset_view() {
    pin_ = Pin::Whole;
    apply_pin();
}

void LogChart::show_newest_recording() {
    pin_ = Pin::Newest;
    apply_pin();
}

void LogChart::show_latest() {
    pin_ = Pin::Latest;
    pinned_span_ = time_range().size();
    apply_pin();
}

void LogChart::show_range(double from, double to) {
    pin_ = Pin::None;
    set_time_range(QCPRange(from, std::max(to, from + 1.0)));
}

QCPRange LogChart::time_range() const { return plots_[0].rect->axis(QCPAxis::atBottom)->range(); }

int LogChart::columns() const { return std::max(plots_[0].rect->width(), 100); }

QCPAxis* LogChart::value_axis(SeriesGroup group) const {
    return plots_[plot_index(group)].rect->axis(QCPAxis::atLeft);
}

QCPAxisRect* LogChart::plot_rect(SeriesGroup group) const { return plots_[plot_index(group)].rect; }

namespace {

QCPRange padded(double first, double last) {
    if (last - first < MIN_SPAN) return QCPRange(last - MIN_SPAN, last);
    return QCPRange(first, last);
}

}  // namespace

QCPRange LogChart::whole_range() const {
    const std::optional<TimeSpan> span = history_ != nullptr ? history_->span() : std::nullopt;
    if (!span) return time_range();
    return padded(span->first_msecs / 1000.0, span->last_msecs / 1000.0);
}

QCPRange LogChart::newest_range() const {
    const HistoryRecording* newest = history_ != nullptr ? history_->newest() : nullptr;
    if (newest == nullptr || !newest->has_rows()) return whole_range();
    return padded(newest->rollups.first_msecs / 1000.0, newest->rollups.last_msecs / 1000.0);
}

QCPRange LogChart::limited(QCPRange range) const {
    if (range.size() < MIN_SPAN_SECS) {
        const double centre = range.center();
        range = QCPRange(centre - MIN_SPAN_SECS / 2, centre + MIN_SPAN_SECS / 2);
    }
    const std::optional<TimeSpan> span = history_ != nullptr ? history_->span() : std::nullopt;
    if (!span) return range;
    const QCPRange whole = padded(span->first_msecs / 1000.0, span->last_msecs / 1000.0);
    const double margin = std::max(whole.size() * MARGIN_SHARE, MIN_SPAN);
    const double lowest = whole.lower - margin;
    const double highest = whole.upper + margin;
    if (range.size() > highest - lowest) return QCPRange(lowest, highest);
    if (range.lower < lowest) return QCPRange(lowest, lowest + range.size());
    if (range.upper > highest) return QCPRange(highest - range.size(), highest);
    return range;
}

void LogChart::apply_pin() {
    const QCPRange shown = time_range();
    switch (pin_) {
        case Pin::Whole:
            set_time_range(follow_data_end(shown, whole_range(), columns(), false));
            break;
        case Pin::Newest:
            set_time_range(follow_data_end(shown, newest_range(), columns(), false));
            break;
        case Pin::Latest: {
            const double end = whole_range().upper;
            set_time_range(
                follow_data_end(shown, QCPRange(end - pinned_span_, end), columns(), true));
            break;
        }
        case Pin::None:
            set_time_range(shown);
            break;
    }
}

void LogChart::set_time_range(QCPRange range) {
    range = limited(range);
    const bool was_setting = setting_range_;
    setting_range_ = true;
    for (Plot& plot : plots_) plot.rect->axis(QCPAxis::atBottom)->setRange(range);
    setting_range_ = was_setting;
    draw_range();
}

void LogChart::on_time_range_changed(const QCPRange& range) {
    if (setting_range_) return;
    // The user dragged or zoomed one plot: the other follows, and the view lets go of the end.
    pin_ = Pin::None;
    set_time_range(range);
}

void LogChart::draw_range(int columns) {
    const QCPRange range = time_range();
    if (columns <= 0) columns = this->columns();
    std::vector<LanePoints> points;
    if (history_ != nullptr) {
        points = points_.points(*history_, range.lower, range.upper, columns, raw_rows_);
    }
    for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
        for (const SeriesInfo& series : series_table()) {
            QCPGraph* graph = lanes_[lane][series.column];
            if (lane >= points.size() || !series_visible_[series.column]) {
                graph->data()->clear();
                continue;
            }
            const LanePoints& lane_points = points[lane];
            const std::vector<double>& values = lane_points.values[series.column];
            QVector<QCPGraphData> data(static_cast<qsizetype>(lane_points.keys.size()));
            for (qsizetype i = 0; i < data.size(); ++i) {
                data[i] = QCPGraphData(lane_points.keys[i], values[i]);
            }
            graph->data()->set(data, true);
        }
    }
    fit_values();
    // Far out, a followed row seldom moves a pixel: the plots are painted only when they would
    // look different.
    PlotOutline outline;
    for (const Plot& plot : plots_) {
        const QCPRange values = plot.rect->axis(QCPAxis::atLeft)->range();
        outline.add_plot(range.lower, range.upper, values.lower, values.upper, plot.rect->width(),
                         plot.rect->height());
        for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
            for (const SeriesInfo& series : series_table()) {
                if (&plots_[plot_index(series.group)] != &plot) continue;
                outline.begin_line(series_visible_[series.column]);
                if (lane >= points.size()) continue;
                const LanePoints& lane_points = points[lane];
                for (std::size_t i = 0; i < lane_points.keys.size(); ++i) {
                    outline.add_point(lane_points.keys[i], lane_points.values[series.column][i]);
                }
            }
        }
    }
    if (!(outline == drawn_outline_)) {
        drawn_outline_ = std::move(outline);
        replot(QCustomPlot::rpQueuedReplot);
    }
    emit view_changed(range.lower, range.upper);
}

void LogChart::fit_values() {
    for (Plot& plot : plots_) {
        double top = MIN_VALUE_TOP;
        double bottom = 0;
        for (const auto& lane : lanes_) {
            for (QCPGraph* graph : lane) {
                if (graph->valueAxis() != plot.rect->axis(QCPAxis::atLeft) || !graph->visible()) {
                    continue;
                }
                bool found = false;
                const QCPRange values = graph->getValueRange(found);
                if (!found) continue;
                top = std::max(top, values.upper * 1.08);
                bottom = std::min(bottom, values.lower * 1.08);
            }
        }
        plot.rect->axis(QCPAxis::atLeft)->setRange(bottom, top);
    }
}

void LogChart::zoom(double factor) {
    const QCPRange range = time_range();
    pin_ = Pin::None;
    set_time_range(QCPRange(range.center() - range.size() * factor / 2,
                            range.center() + range.size() * factor / 2));
}

void LogChart::pan(double share) {
    const QCPRange range = time_range();
    pin_ = Pin::None;
    set_time_range(
        QCPRange(range.lower + range.size() * share, range.upper + range.size() * share));
}

void LogChart::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            pan(-0.1);
            break;
        case Qt::Key_Right:
            pan(0.1);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
        case Qt::Key_Up:
            zoom(0.8);
            break;
        case Qt::Key_Minus:
        case Qt::Key_Down:
            zoom(1.25);
            break;
        case Qt::Key_Home:
            reset_view();
            break;
        case Qt::Key_End:
            show_latest();
            break;
        default:
            QCustomPlot::keyPressEvent(event);
            return;
    }
    event->accept();
}

void LogChart::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    drawn_outline_.clear();
    draw_range();
}

bool LogChart::write_png(QIODevice& device, QSize size) {
    draw_range(size.width());
    const QPixmap image = toPixmap(size.width(), size.height());
    drawn_outline_.clear();
    draw_range();
    // Encoded in memory first: the encoder reports a failed write only in words of its own.
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return false;
    }
    return !write_all(device, png);
}

bool LogChart::write_svg(QIODevice& device, QSize size) {
    draw_range(size.width());
    // Drawn into memory first: the generator's text stream drops the rest of a short write
    // without a word, so only a write of our own can tell.
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(tr("Particulate matter"));
    QCPPainter painter;
    bool drawn = painter.begin(&generator);
    if (drawn) {
        toPainter(&painter, size.width(), size.height());
        drawn = painter.end();
    }
    drawn_outline_.clear();
    draw_range();
    return drawn && !write_all(device, svg);
}
