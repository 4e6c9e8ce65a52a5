#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "viewer/log_chart.h"
#include "viewer/log_columns.h"

// Saving what the chart shows: the plots as PNG or SVG, the rows of the shown range as CSV. The
// file name's ending picks the format.
enum class ExportFormat { Png, Svg, Csv };

std::optional<ExportFormat> export_format_for(const QString& path);

// The size the plots are drawn at in a file when the command line exports them.
inline constexpr QSize EXPORT_SIZE(1600, 900);

// nullopt when the file was written; otherwise the reason, starting with the path.
std::optional<QString> export_view(LogChart& chart, const LogColumns& columns, const QString& path,
                                   QSize size);
