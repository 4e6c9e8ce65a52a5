#pragma once

#include <QString>
#include <optional>

// The two pollutants the standards rate, and which of the log's two series rates them.

enum class Pollutant { Pm2_5, Pm10 };

// ATM is meant for ambient air, so NowCast and AQI use it unless told otherwise.
enum class SeriesSet { Std, Atm };

// Columns of a row's values (as LogRecord::values): STD PM1.0, PM2.5, PM10, ATM PM1.0, PM2.5, PM10.
constexpr int PM_SERIES_COUNT = 6;

constexpr int pm1_0_column(SeriesSet set) { return set == SeriesSet::Std ? 0 : 3; }
constexpr int pollutant_column(SeriesSet set, Pollutant pollutant) {
    return (set == SeriesSet::Std ? 0 : 3) + (pollutant == Pollutant::Pm2_5 ? 1 : 2);
}

// "std" or "atm", as the command lines and the report write them.
QString series_set_name(SeriesSet set);
std::optional<SeriesSet> series_set_from_name(const QString& name);
// "PM2.5" or "PM10".
QString pollutant_name(Pollutant pollutant);
