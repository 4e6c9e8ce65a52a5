#pragma once

#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

#include "patterns/profiles.h"

// A profile as a small chart: the mean of each group as a line over the band from its 25th to
// its 75th percentile, and further lines (weekdays, weekends) beside it. Painted with a plain
// QPainter, so the window and the PDF report draw the same picture.

struct ProfileLine {
    QString name;
    std::vector<std::optional<double>> values;  // one per group; empty: no point
    QPen pen;
};

struct ProfilePlot {
    QString title;
    QStringList group_labels;  // one per group; an empty label is not written
    std::vector<std::optional<double>> band_low;
    std::vector<std::optional<double>> band_high;
    std::vector<ProfileLine> lines;  // the first is drawn over the band
};

// Hour of day (0–23) of one pollutant: all days with their band, weekdays and weekends as lines.
ProfilePlot hour_of_day_plot(std::span<const ProfileBin> all, std::span<const ProfileBin> weekdays,
                             std::span<const ProfileBin> weekends, Pollutant pollutant);
// Day of week, Monday first.
ProfilePlot weekday_plot(std::span<const ProfileBin> weekdays, Pollutant pollutant);

void paint_profile(QPainter& painter, const QRectF& area, const ProfilePlot& plot);
