#include "viewer/range_summary.h"

#include <cmath>

SeriesSummary summarize(const std::vector<double>& values, qsizetype first, qsizetype last,
                        double limit) {
    SeriesSummary summary;
    double sum = 0;
    qsizetype above = 0;
    for (qsizetype row = first; row < last; ++row) {
        const double value = values[row];
        if (std::isnan(value)) continue;
        if (summary.count == 0 || value < summary.min) summary.min = value;
        if (summary.count == 0 || value > summary.max) summary.max = value;
        sum += value;
        if (value > limit) ++above;
        ++summary.count;
    }
    if (summary.count > 0) {
        summary.mean = sum / static_cast<double>(summary.count);
        if (!std::isnan(limit)) {
            summary.share_above_limit =
                static_cast<double>(above) / static_cast<double>(summary.count);
        }
    }
    return summary;
}

std::array<SeriesSummary, SERIES_COUNT> summarize_range(const LogColumns& columns, double from,
                                                        double to) {
    const auto [first, last] = columns.rows_between(from, to);
    std::array<SeriesSummary, SERIES_COUNT> summaries;
    for (const SeriesInfo& series : series_table()) {
        summaries[series.column] =
            summarize(columns.values[series.column], first, last, series.who_limit);
    }
    return summaries;
}
