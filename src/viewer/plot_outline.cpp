#include "viewer/plot_outline.h"

#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace {

// A move of less than a quarter pixel does not show.
qint64 quarter_pixels(double pixels) { return std::llround(pixels * 4); }

}  // namespace

std::vector<qint64> plot_outline(const QCustomPlot& plot) {
    std::vector<qint64> outline;
    for (const QCPAxisRect* rect : plot.axisRects()) {
        for (const QCPAxis* axis : rect->axes()) {
            const int length =
                axis->orientation() == Qt::Horizontal ? rect->width() : rect->height();
            const double pixels_per_unit = length / std::max(axis->range().size(), 1e-9);
            outline.push_back(quarter_pixels(axis->range().lower * pixels_per_unit));
            outline.push_back(quarter_pixels(axis->range().upper * pixels_per_unit));
        }
    }
    outline.push_back(plot.itemCount());
    for (int i = 0; i < plot.graphCount(); ++i) {
        const QCPGraph* graph = plot.graph(i);
        outline.push_back(graph->visible() ? graph->dataCount() : -1);
        outline.push_back(qHash(graph->name()));
        if (!graph->visible()) continue;
        for (const QCPGraphData& point : *graph->data()) {
            outline.push_back(quarter_pixels(graph->keyAxis()->coordToPixel(point.key)));
            // A break in the line (NaN) is kept apart from every value.
            outline.push_back(std::isnan(point.value)
                                  ? std::numeric_limits<qint64>::min()
                                  : quarter_pixels(graph->valueAxis()->coordToPixel(point.value)));
        }
    }
    return outline;
}
