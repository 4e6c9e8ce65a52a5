#pragma once

#include <QTimeZone>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "airquality/hourly_means.h"
#include "airquality/series_choice.h"

// How the air varies over the day and the week: the valid hourly means grouped by their hour of
// day (0–23) or weekday (Monday first) on the local clock, summer time included (a source at
// 18:00 every day is in hour 18 all year), with the mean and the band from the 25th to the 75th
// percentile of each group. The hours are of standard time; with whole-hour clock changes each
// is one hour of the clock.

struct ProfileStats {
    int hours = 0;  // valid hourly means in the group
    std::optional<double> mean;
    std::optional<double> p25;
    std::optional<double> p75;
};

// One group of a profile, PM2.5 then PM10.
struct ProfileBin {
    std::array<ProfileStats, 2> pollutants;
    const ProfileStats& of(Pollutant pollutant) const {
        return pollutants[pollutant == Pollutant::Pm2_5 ? 0 : 1];
    }
};

// Which days' hours a profile takes.
enum class DayKind { All, Weekdays, Weekends };

// 24 bins, hour 0 first.
std::vector<ProfileBin> hour_of_day_profile(std::span<const HourlyMeans> hours, SeriesSet set,
                                            const QTimeZone& zone, DayKind days = DayKind::All);
// 7 bins, Monday first.
std::vector<ProfileBin> weekday_profile(std::span<const HourlyMeans> hours, SeriesSet set,
                                        const QTimeZone& zone);
