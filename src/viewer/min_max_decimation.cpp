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

    bool empty() const { return low < 0; }
    void take(qsizetype row, const std::vector<double>& values) {
        if (low < 0 || values[row] < values[low]) low = row;
        if (high < 0 || values[row] > values[high]) high = row;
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
    // The row kept before the range is column -1, rows at or after `to` are column `columns`.
    const auto column_of = [&](qsizetype row) {
        return std::clamp(std::floor((keys[row] - from) / column_width), -1.0, double(columns));
    };
    out.keys.reserve(6 * static_cast<std::size_t>(columns) + 4);
    out.values.reserve(out.keys.capacity());
    qsizetype row = first;
    while (row < last) {
        const double column = column_of(row);
        Extremes before_gap;
        Extremes after_gap;
        bool gap = false;
        double gap_key = 0;
        bool ends_in_gap = false;
        for (; row < last && column_of(row) == column; ++row) {
            ends_in_gap = std::isnan(values[row]);
            if (ends_in_gap) {
                if (!gap) gap_key = keys[row];
                gap = true;
            } else {
                (gap ? after_gap : before_gap).take(row, values);
            }
        }
        emit_extremes(out, keys, values, before_gap);
        if (gap) emit_gap(out, gap_key);
        emit_extremes(out, keys, values, after_gap);
        if (ends_in_gap && !after_gap.empty()) emit_gap(out, keys[row - 1]);
    }
    return out;
}
