#pragma once

#include <QtGlobal>
#include <vector>

// Reduces a series to what `columns` pixel columns can show between `from` and `to`: per column
// the lowest and the highest value, in the order they occur. A gap ("-", NaN) inside a column
// stays a gap: the column yields the values before its first gap, the gap, the values after it.
// With no more rows than two per column the rows are returned as they are. One row on either
// side of the range is kept, so lines run on to the edges.
struct PlotPoints {
    std::vector<double> keys;
    std::vector<double> values;
};

PlotPoints decimate_min_max(const std::vector<double>& keys, const std::vector<double>& values,
                            double from, double to, int columns);
