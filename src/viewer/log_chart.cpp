#include "viewer/log_chart.h"

#include <QKeyEvent>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "viewer/min_max_decimation.h"

namespace {

const QColor BACKGROUND(0x10, 0x10, 0x10);
const QColor PLOT_BACKGROUND(0x00, 0x00, 0x00);
const QColor AXIS_COLOUR(0xB0, 0xB0, 0xB0);
const QColor GRID_COLOUR(0x2A, 0x2A, 0x2A);
const QString BANDS_LAYER = QStringLiteral("bands");

// The value axis always shows both WHO lines, so a clean recording still reads against them.
constexpr double MIN_VALUE_TOP = 50.0;
constexpr double BAND_TOP = 1.0e6;
// A log of a single row still gets a minute around it.
constexpr double MIN_SPAN = 60.0;

int plot_index(SeriesGroup group) { return group == SeriesGroup::Std ? 0 : 1; }

void style_axis(QCPAxis* axis) {
    axis->setBasePen(QPen(AXIS_COLOUR));
    axis->setTickPen(QPen(AXIS_COLOUR));
    axis->setSubTickPen(QPen(AXIS_COLOUR));
    axis->setTickLabelColor(AXIS_COLOUR);
    axis->setLabelColor(AXIS_COLOUR);
    axis->grid()->setPen(QPen(GRID_COLOUR, 1, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

}  // namespace

LogChart::LogChart(QWidget* parent) : QCustomPlot(parent) {
    setBackground(BACKGROUND);
    setFocusPolicy(Qt::StrongFocus);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setNoAntialiasingOnDrag(true);
    // Min/max columns make lines that zig-zag over the whole height: stroked as one wide path
    // they take seconds, as separate one-pixel segments a few milliseconds.
    setPlottingHint(QCP::phFastPolylines, true);
    setAutoAddPlottableToLegend(false);
    plotLayout()->clear();
    addLayer(BANDS_LAYER, layer(QStringLiteral("grid")), QCustomPlot::limBelow);

    auto* margins = new QCPMarginGroup(this);
    build_plot(plots_[0], SeriesGroup::Std, margins);
    build_plot(plots_[1], SeriesGroup::Atm, margins);
    plots_[0].rect->axis(QCPAxis::atBottom)->setTickLabels(false);
    plots_[1].rect->axis(QCPAxis::atBottom)->setLabel(tr("Local time"));

    for (const SeriesInfo& series : series_table()) {
        QCPAxisRect* rect = plots_[plot_index(series.group)].rect;
        QCPGraph* graph = addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
        graph->setName(series.name);
        graph->setPen(QPen(series.colour, 1));
        graph->addToLegend(plots_[plot_index(series.group)].legend);
        graphs_[series.column] = graph;
    }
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
    // Its background must lie under the bands and the grid, as the plot's own first rect does.
    plot.rect->setLayer(QStringLiteral("background"));
    plot.rect->setBackground(PLOT_BACKGROUND);
    plot.rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    plot.rect->setRangeDrag(Qt::Horizontal);
    plot.rect->setRangeZoom(Qt::Horizontal);

    QCPAxis* time_axis = plot.rect->axis(QCPAxis::atBottom);
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::LocalTime);
    ticker->setDateTimeFormat(QStringLiteral("yyyy-MM-dd\nHH:mm:ss"));
    time_axis->setTicker(ticker);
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

    add_bands(plot);
    add_guidelines(plot);
}

void LogChart::add_guidelines(Plot& plot) {
    QCPAxis* time_axis = plot.rect->axis(QCPAxis::atBottom);
    QCPAxis* value_axis = plot.rect->axis(QCPAxis::atLeft);
    for (const GuidelineLine& guideline : guideline_lines()) {
        auto* line = new QCPItemStraightLine(this);
        line->setClipAxisRect(plot.rect);
        line->setAntialiased(false);
        line->setPen(QPen(guideline.colour, 1, Qt::DashLine));
        for (QCPItemPosition* end : {line->point1, line->point2})
            end->setAxes(time_axis, value_axis);
        line->point1->setCoords(0, guideline.level);
        line->point2->setCoords(1, guideline.level);

        auto* label = new QCPItemText(this);
        label->setClipAxisRect(plot.rect);
        label->position->setAxisRect(plot.rect);
        label->position->setAxes(time_axis, value_axis);
        label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        label->position->setTypeY(QCPItemPosition::ptPlotCoords);
        label->position->setCoords(0.995, guideline.level);
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
        label->setText(guideline.label);
        label->setColor(guideline.colour);
    }
}

void LogChart::add_bands(Plot& plot) {
    QCPAxis* time_axis = plot.rect->axis(QCPAxis::atBottom);
    QCPAxis* value_axis = plot.rect->axis(QCPAxis::atLeft);
    double lower = 0;
    for (const EpaBand& band : epa_bands()) {
        auto* rect = new QCPItemRect(this);
        rect->setLayer(BANDS_LAYER);
        rect->setClipAxisRect(plot.rect);
        rect->setPen(Qt::NoPen);
        rect->setBrush(band.colour);
        for (QCPItemPosition* corner : {rect->topLeft, rect->bottomRight}) {
            corner->setAxisRect(plot.rect);
            corner->setAxes(time_axis, value_axis);
            corner->setTypeX(QCPItemPosition::ptAxisRectRatio);
            corner->setTypeY(QCPItemPosition::ptPlotCoords);
        }
        rect->topLeft->setCoords(0, std::isinf(band.upper) ? BAND_TOP : band.upper);
        rect->bottomRight->setCoords(1, lower);
        plot.bands.push_back(rect);
        lower = band.upper;
    }
}

void LogChart::set_columns(const LogColumns* columns) {
    columns_ = columns;
    columns_changed();
}

void LogChart::columns_changed() {
    if (pinned_) {
        apply_pin();
    } else {
        draw_range();
    }
}

void LogChart::set_series_visible(int column, bool visible) {
    graphs_[column]->setVisible(visible);
    if (visible) {
        graphs_[column]->addToLegend(plots_[plot_index(series_table()[column].group)].legend);
    } else {
        graphs_[column]->removeFromLegend(plots_[plot_index(series_table()[column].group)].legend);
    }
    draw_range();
}

bool LogChart::series_visible(int column) const { return graphs_[column]->visible(); }

void LogChart::set_bands_visible(bool visible) {
    bands_visible_ = visible;
    for (Plot& plot : plots_) {
        for (QCPItemRect* band : plot.bands) band->setVisible(visible);
    }
    replot(QCustomPlot::rpQueuedReplot);
}

bool LogChart::bands_visible() const { return bands_visible_; }

void LogChart::reset_view() {
    pinned_ = true;
    pinned_span_ = 0;
    apply_pin();
}

void LogChart::show_latest() {
    pinned_ = true;
    pinned_span_ = time_range().size();
    apply_pin();
}

void LogChart::show_range(double from, double to) {
    pinned_ = false;
    set_time_range(QCPRange(from, std::max(to, from + 1.0)));
}

QCPRange LogChart::time_range() const { return plots_[0].rect->axis(QCPAxis::atBottom)->range(); }

QCPAxis* LogChart::value_axis(SeriesGroup group) const {
    return plots_[plot_index(group)].rect->axis(QCPAxis::atLeft);
}

QCPAxisRect* LogChart::plot_rect(SeriesGroup group) const { return plots_[plot_index(group)].rect; }

QCPRange LogChart::whole_range() const {
    if (columns_ == nullptr || columns_->empty()) return time_range();
    const double first = columns_->seconds.front();
    const double last = columns_->seconds.back();
    if (last - first < MIN_SPAN) return QCPRange(last - MIN_SPAN, last);
    return QCPRange(first, last);
}

void LogChart::apply_pin() {
    QCPRange range = whole_range();
    if (pinned_span_ > 0 && columns_ != nullptr && !columns_->empty()) {
        range = QCPRange(range.upper - pinned_span_, range.upper);
    }
    set_time_range(range);
}

void LogChart::set_time_range(const QCPRange& range) {
    const bool was_setting = setting_range_;
    setting_range_ = true;
    for (Plot& plot : plots_) plot.rect->axis(QCPAxis::atBottom)->setRange(range);
    setting_range_ = was_setting;
    draw_range();
}

void LogChart::on_time_range_changed(const QCPRange& range) {
    if (setting_range_) return;
    // The user dragged or zoomed one plot: the other follows, and the view lets go of the end.
    pinned_ = false;
    set_time_range(range);
}

void LogChart::draw_range(int columns) {
    const QCPRange range = time_range();
    if (columns <= 0) columns = std::max(plots_[0].rect->width(), 100);
    for (const SeriesInfo& series : series_table()) {
        QCPGraph* graph = graphs_[series.column];
        if (columns_ == nullptr || !graph->visible()) {
            graph->data()->clear();
            continue;
        }
        const PlotPoints points = decimate_min_max(
            columns_->seconds, columns_->values[series.column], range.lower, range.upper, columns);
        QVector<QCPGraphData> data(static_cast<qsizetype>(points.keys.size()));
        for (qsizetype i = 0; i < data.size(); ++i) {
            data[i] = QCPGraphData(points.keys[i], points.values[i]);
        }
        graph->data()->set(data, true);
    }
    fit_values();
    replot(QCustomPlot::rpQueuedReplot);
    emit view_changed(range.lower, range.upper);
}

void LogChart::fit_values() {
    for (Plot& plot : plots_) {
        double top = MIN_VALUE_TOP;
        double bottom = 0;
        for (QCPGraph* graph : graphs_) {
            if (graph->valueAxis() != plot.rect->axis(QCPAxis::atLeft) || !graph->visible()) {
                continue;
            }
            bool found = false;
            const QCPRange values = graph->getValueRange(found);
            if (!found) continue;
            top = std::max(top, values.upper * 1.08);
            bottom = std::min(bottom, values.lower * 1.08);
        }
        plot.rect->axis(QCPAxis::atLeft)->setRange(bottom, top);
    }
}

void LogChart::zoom(double factor) {
    const QCPRange range = time_range();
    pinned_ = false;
    set_time_range(QCPRange(range.center() - range.size() * factor / 2,
                            range.center() + range.size() * factor / 2));
}

void LogChart::pan(double share) {
    const QCPRange range = time_range();
    pinned_ = false;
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
    draw_range();
}

bool LogChart::save_png_file(const QString& path, QSize size) {
    draw_range(size.width());
    return savePng(path, size.width(), size.height());
}

bool LogChart::save_svg_file(const QString& path, QSize size) {
    draw_range(size.width());
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(tr("Particulate matter"));
    QCPPainter painter;
    if (!painter.begin(&generator)) return false;
    toPainter(&painter, size.width(), size.height());
    return painter.end();
}
