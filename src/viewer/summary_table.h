#pragma once

#include <QTableWidget>
#include <array>

#include "viewer/history_points.h"

// One row per series: a check box that shows or hides it, in its colour, then min, mean and max
// over the range shown.
class SummaryTable : public QTableWidget {
    Q_OBJECT
public:
    explicit SummaryTable(QWidget* parent = nullptr);

    void show_summaries(const std::array<SeriesSummary, SERIES_COUNT>& summaries);
    bool series_checked(int column) const;

signals:
    void series_toggled(int column, bool visible);
};

// "12.3" (printed_number.h rounds it), or "–" when the range holds no value.
QString summary_number(const SeriesSummary& summary, double value);
