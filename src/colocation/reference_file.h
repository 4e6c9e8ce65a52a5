#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

#include "colocation/reference_data.h"

// Reading a reference file: OpenAQ's archive (one value per row, `parameter` and `value`,
// `datetime` with its offset marking the end of the hour, `sensors_id` naming the instrument),
// or any CSV with a time column and PM2.5 and/or PM10 columns. Plain or gzipped.

struct ReferenceOptions {
    QString time_column;  // empty: found from the header; "DATE,TIME" names two columns
    QString pm25_column;  // empty: found from the header
    QString pm10_column;
    QString zone;  // for stamps without an offset; empty: the local zone
    // The lowest value kept, in µg/m³: small negative values are measurements; lower ones are
    // skipped and counted.
    double minimum = -10;
    // Whether a stamp marks the start or the end of its interval; empty: OpenAQ's archive and a
    // file with 24:00 stamps the end, any other file the start.
    std::optional<StampMarks> marks;
};

// The reference, or why not in one line that starts with `name`.
using ReferenceRead = std::variant<ReferenceData, QString>;

// Reads the file at `path`, plain or gzipped.
ReferenceRead read_reference_file(const QString& path, const ReferenceOptions& options,
                                  qint64 offset_secs);

// Reads the text of a reference file; `name` starts messages and names the reference when the
// file does not.
ReferenceRead parse_reference_text(const QByteArray& text, const QString& name,
                                   const ReferenceOptions& options, qint64 offset_secs);
