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

// A copy of the rows of [from, to], for writing a CSV file on a worker thread while the log
// grows.
LogColumns copy_rows_between(const LogColumns& columns, double from, double to);

// Writes every row of `rows` as CSV. nullopt when the file was written; otherwise the reason,
// starting with the path.
std::optional<QString> write_csv_file(const QString& path, const LogColumns& rows);

// nullopt when the file was written; otherwise the reason, starting with the path.
std::optional<QString> export_view(LogChart& chart, const LogColumns& columns, const QString& path,
                                   QSize size);
