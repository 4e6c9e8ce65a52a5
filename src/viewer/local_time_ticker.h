#pragma once

#include <qcustomplot.h>

#include <QString>

// A date-time ticker in local time whose day ticks fall on local midnight, where the days of
// the daily view start, not on midnight UTC (QCustomPlot counts from its tick origin, the epoch).
QSharedPointer<QCPAxisTickerDateTime> local_time_ticker(const QString& format);
