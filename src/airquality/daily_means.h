#pragma once

#include <QList>
#include <QtGlobal>
#include <array>
#include <optional>
#include <span>

#include "airquality/hourly_means.h"

// A day's mean of each series: the mean of its valid hourly means. The day counts with at least
// 18 valid hours (40 CFR 50 App. N).
constexpr int MIN_VALID_HOURS_PER_DAY = 18;

struct DailyMeans {
    qint64 start_msecs = 0;  // midnight of local standard time, ms since the epoch
    std::array<int, PM_SERIES_COUNT> valid_hours{};
    std::array<std::optional<double>, PM_SERIES_COUNT> means;  // empty without a valid hour
    std::array<bool, PM_SERIES_COUNT> valid{};
};

// The figures of one day from its hours (any order; hours that are not valid are left out).
DailyMeans daily_means(qint64 day_start_msecs, std::span<const HourlyMeans> hours_of_day);

// One entry per standard-time day that holds an hour of `hours` (sorted by start), days
// counted in `offset_secs`.
QList<DailyMeans> daily_means_of(std::span<const HourlyMeans> hours, qint64 offset_secs);
// The same with each day counted in the standard offset in force at its time.
QList<DailyMeans> daily_means_of(std::span<const HourlyMeans> hours);
