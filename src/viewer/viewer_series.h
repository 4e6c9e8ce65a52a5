#pragma once

#include <QColor>
#include <QString>
#include <array>

// The six series of a log, in the order of its value columns, and the reference levels drawn
// behind them. One table, so the charts, the summary and the exports agree.

enum class SeriesGroup { Std, Atm };

struct SeriesInfo {
    int column;          // index into LogRecord::values
    SeriesGroup group;   // STD series go in the upper plot, ATM in the lower
    QString name;        // "STD PM2.5"
    QString log_column;  // "STD_PM2.5", as in the log's header
    QColor colour;
    double who_limit;  // WHO 2021 24-hour guideline, or NaN where there is none (PM1.0)
};

inline constexpr int SERIES_COUNT = 6;

const std::array<SeriesInfo, SERIES_COUNT>& series_table();

// WHO 2021 24-hour guideline levels, in µg/m³.
inline constexpr double WHO_PM25_LIMIT = 15.0;
inline constexpr double WHO_PM10_LIMIT = 45.0;

struct GuidelineLine {
    double level;
    QString label;
    QColor colour;
};
const std::array<GuidelineLine, 2>& guideline_lines();

// US EPA PM2.5 index categories: each band reaches from the previous upper edge to its own.
struct EpaBand {
    double upper;  // the last band has no upper edge: +infinity
    QString name;
    QColor colour;  // already faint (low alpha)
};
const std::array<EpaBand, 6>& epa_bands();
