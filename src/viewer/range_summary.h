#pragma once

#include <array>
#include <optional>

#include "viewer/log_columns.h"
#include "viewer/viewer_series.h"

// Min, mean and max of one series over a time range, and the share of its time above the WHO
// line. Rows a recording writes are the same number of seconds apart, so each row with a value
// stands for an equal share of the time; "-" rows count for nothing.
struct SeriesSummary {
    qsizetype count = 0;  // rows with a value
    double min = 0;
    double mean = 0;
    double max = 0;
    std::optional<double> share_above_limit;  // 0..1, for series with a WHO line
};

SeriesSummary summarize(const std::vector<double>& values, qsizetype first, qsizetype last,
                        double limit);

std::array<SeriesSummary, SERIES_COUNT> summarize_range(const LogColumns& columns, double from,
                                                        double to);
