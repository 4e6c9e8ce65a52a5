#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The pieces of a reference CSV file: its separator, its fields, its headers and its numbers.

// The separator of a file from its header line: whichever of `,` `;` and tab occurs most outside
// quotes (a comma when none does).
QChar detect_separator(QStringView header);

// The fields of one line; quoted fields ("a, b" and "say ""x""") are unquoted, others trimmed.
QStringList split_csv_line(QStringView line, QChar separator);

// A header as names are compared: lower case, letters and digits only, without a unit in brackets:
// "PM2.5 (µg/m³)", "pm2_5" and "pm 2.5" all become "pm25".
QString normalized_header(QStringView header);

// The text in brackets or parentheses of a header ("µg/m³" of "PM2.5 (µg/m³)"), if any.
std::optional<QString> header_units(QStringView header);

// µg/m³ in any usual spelling: "ug/m3", "µg/m³", "μg/m3", "ug m-3".
bool is_microgram_units(QStringView units);

// What a value cell holds.
enum class CellKind { Empty, Number, NotNumber };
struct Cell {
    CellKind kind = CellKind::Empty;
    double value = 0;
};
// A comma is a decimal comma where the separator is not one ("12,5" in a `;` file).
Cell parse_cell(QStringView text, QChar separator);

// A code for "no value" written as a number: -99, -999, -9999 and the like. Agencies write them
// where a value is missing; they are no measurement, unlike small negative values.
bool is_sentinel(double value);
