#include "viewer/log_columns.h"

#include <algorithm>

void LogColumns::clear() {
    seconds.clear();
    indexes.clear();
    for (auto& column : values) column.clear();
}

void LogColumns::reserve(qsizetype rows) {
    seconds.reserve(rows);
    indexes.reserve(rows);
    for (auto& column : values) column.reserve(rows);
}

void LogColumns::add(const LogRecord& record) {
    const double at = static_cast<double>(record.msecs_since_epoch) / 1000.0;
    if (seconds.empty() || seconds.back() <= at) {
        seconds.push_back(at);
        indexes.push_back(record.index);
        for (int i = 0; i < 6; ++i) values[i].push_back(record.values[i]);
        return;
    }
    const auto place = std::upper_bound(seconds.begin(), seconds.end(), at) - seconds.begin();
    seconds.insert(seconds.begin() + place, at);
    indexes.insert(indexes.begin() + place, record.index);
    for (int i = 0; i < 6; ++i) values[i].insert(values[i].begin() + place, record.values[i]);
}

std::pair<qsizetype, qsizetype> LogColumns::rows_between(double from, double to) const {
    const auto first = std::lower_bound(seconds.begin(), seconds.end(), from);
    const auto last = std::upper_bound(first, seconds.end(), to);
    return {first - seconds.begin(), last - seconds.begin()};
}

bool is_plottable(const LogRecord& record) {
    return std::none_of(record.kinds.begin(), record.kinds.end(),
                        [](LogFieldKind kind) { return kind == LogFieldKind::Text; });
}

qsizetype add_records(LogColumns& columns, const QList<LogRecord>& records) {
    qsizetype skipped = 0;
    columns.reserve(columns.size() + records.size());
    for (const LogRecord& record : records) {
        if (is_plottable(record)) {
            columns.add(record);
        } else {
            ++skipped;
        }
    }
    return skipped;
}
