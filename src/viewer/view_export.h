#pragma once

#include <QSize>
#include <QString>
#include <atomic>
#include <optional>

#include "viewer/csv_export.h"
#include "viewer/log_chart.h"

// Saving what the chart shows: the plots as PNG or SVG, the rows of the shown range as CSV. The
// file name's ending picks the format. Every export replaces its target only once it is
// complete (see ExportTarget).
enum class ExportFormat { Png, Svg, Csv };

std::optional<ExportFormat> export_format_for(const QString& path);

// The size the plots are drawn at in a file when the command line exports them.
inline constexpr QSize EXPORT_SIZE(1600, 900);

// Writes the rows of `sources` in [from_msecs, to_msecs] as CSV to `path`. nullopt when the file
// was written; otherwise the reason, starting with the path.
std::optional<QString> export_csv(const QString& path, const std::vector<CsvSource>& sources,
                                  qint64 from_msecs, qint64 to_msecs,
                                  const std::atomic<bool>* cancel = nullptr);

// Writes the chart's range of `history` to `path` in the format its ending names. nullopt when
// the file was written; otherwise the reason, starting with the path.
std::optional<QString> export_view(LogChart& chart, const History& history, const QString& path,
                                   QSize size);
