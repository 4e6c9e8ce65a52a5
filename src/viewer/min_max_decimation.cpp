#include "viewer/min_max_decimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double GAP = std::numeric_limits<double>::quiet_NaN();

// The lowest and highest value of a run of rows without a gap, where each occurred.
struct Extremes {
    qsizetype low = -1;
    qsizetype high = -1;

    double low_value = 0;
    double high_value = 0;

    bool empty() const { return low < 0; }
    void take(qsizetype row, const std::vector<double>& values) {
        const double value = values[row];
        if (low < 0) {
            low = high = row;
            low_value = high_value = value;
        } else if (value < low_value) {
            low = row;
            low_value = value;
        } else if (value > high_value) {
            high = row;
            high_value = value;
        }
    }
};

void emit_row(PlotPoints& out, const std::vector<double>& keys, const std::vector<double>& values,
              qsizetype row) {
    out.keys.push_back(keys[row]);
    out.values.push_back(values[row]);
}

void emit_extremes(PlotPoints& out, const std::vector<double>& keys,
                   const std::vector<double>& values, const Extremes& run) {
    if (run.empty()) return;
    const qsizetype first = std::min(run.low, run.high);
    const qsizetype second = std::max(run.low, run.high);
    emit_row(out, keys, values, first);
    if (second != first) emit_row(out, keys, values, second);
}

void emit_gap(PlotPoints& out, double key) {
    if (!out.values.empty() && std::isnan(out.values.back())) return;
    out.keys.push_back(key);
    out.values.push_back(GAP);
}

}  // namespace

PlotPoints decimate_min_max(const std::vector<double>& keys, const std::vector<double>& values,
                            double from, double to, int columns) {
    PlotPoints out;
    if (keys.empty() || !(to > from)) return out;
    columns = std::max(columns, 1);
    qsizetype first = std::lower_bound(keys.begin(), keys.end(), from) - keys.begin();
    qsizetype last = std::upper_bound(keys.begin(), keys.end(), to) - keys.begin();
    if (first > 0) --first;
    if (last < static_cast<qsizetype>(keys.size())) ++last;

    if (last - first <= 2 * static_cast<qsizetype>(columns)) {
        out.keys.assign(keys.begin() + first, keys.begin() + last);
        out.values.assign(values.begin() + first, values.begin() + last);
        return out;
    }

    const double column_width = (to - from) / columns;
    out.keys.reserve(6 * static_cast<std::size_t>(columns) + 4);
    out.values.reserve(out.keys.capacity());
    qsizetype row = first;
    // Column -1 holds the row kept before the range, column `columns` the rows from `to` on.
    for (int column = -1; column <= columns && row < last; ++column) {
        qsizetype column_last = last;
        if (column < columns) {
            const double column_end = from + (column + 1) * column_width;
            column_last = std::lower_bound(keys.begin() + row, keys.begin() + last, column_end) -
                          keys.begin();
        }
        Extremes before_gap;
        Extremes after_gap;
        qsizetype first_gap = -1;
        qsizetype last_gap = -1;
        for (; row < column_last; ++row) {
            if (std::isnan(values[row])) {
                if (first_gap < 0) first_gap = row;
                last_gap = row;
            } else {
                (first_gap < 0 ? before_gap : after_gap).take(row, values);
            }
        }
        emit_extremes(out, keys, values, before_gap);
        if (first_gap >= 0) emit_gap(out, keys[first_gap]);
        emit_extremes(out, keys, values, after_gap);
        if (last_gap == column_last - 1 && !after_gap.empty()) emit_gap(out, keys[last_gap]);
    }
    return out;
}
