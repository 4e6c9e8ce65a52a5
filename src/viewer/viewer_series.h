#pragma once

#include <QColor>
#include <QPen>
#include <QString>
#include <array>

// The six series of a log, in the order of its value columns. One table, so the charts, the
// summary and the exports agree.

enum class SeriesGroup { Std, Atm };

struct SeriesInfo {
    int column;          // index into LogRecord::values
    SeriesGroup group;   // STD series go in the upper plot, ATM in the lower
    QString name;        // "STD PM2.5"
    QString log_column;  // "STD_PM2.5", as in the log's header
    QColor colour;
};

inline constexpr int SERIES_COUNT = 6;

const std::array<SeriesInfo, SERIES_COUNT>& series_table();

// The pen a series is drawn with: its colour, and a dash of its own within its family (PM1.0
// dotted, PM2.5 solid, PM10 dashed), so its lines tell apart without their colours. A
// recording that overlaps another (`lane` 1 on) has dash-dot patterns of its own.
QPen series_pen(const SeriesInfo& series, double width, int lane = 0);
