#pragma once

#include <array>
#include <optional>
#include <span>

#include "airquality/hourly_means.h"

// EPA's NowCast for PM2.5 and PM10: a weighted mean of the last 12 hourly means that leans on the
// recent hours the more the air changes.
constexpr int NOWCAST_HOURS = 12;

// c1 (the hour itself) first, then the hour before, and so on; empty for a missing or invalid hour.
using NowCastHours = std::array<std::optional<double>, NOWCAST_HOURS>;

// w = max(cmin / cmax, 0.5) over the valid hours; 1 when cmax is 0. Empty without a valid hour.
std::optional<double> nowcast_weight(const NowCastHours& hours);

// Σ w^(i−1)·cᵢ / Σ w^(i−1) over the valid hours; empty unless at least 2 of c1, c2, c3 are valid.
std::optional<double> nowcast(const NowCastHours& hours);

// c1…c12 of `column` for the hour starting at `hour_start` (which need not be in `hours`), from
// `hours` sorted by start; hours absent from the list are missing.
NowCastHours nowcast_hours_at(std::span<const HourlyMeans> hours, qint64 hour_start, int column);
// The same for the last hour of `hours`.
NowCastHours nowcast_hours(std::span<const HourlyMeans> hours, int column);
