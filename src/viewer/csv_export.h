#pragma once

#include <QByteArray>
#include <QString>

#include "viewer/log_columns.h"

// The rows of a time range as CSV for spreadsheets (RFC 4180): a header, then Index, the local
// date and time in ISO 8601 (as the log holds it, without a zone) and the six values; "-" gives
// an empty cell. Lines end in CRLF.

// One field, quoted when it holds a comma, a quote or a line break.
QString csv_field(const QString& text);

QByteArray csv_text(const LogColumns& columns, double from, double to);
