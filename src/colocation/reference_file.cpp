#include "colocation/reference_file.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <initializer_list>

#include "colocation/reference_csv.h"
#include "colocation/reference_time.h"

namespace {

const QString MICROGRAMS = QStringLiteral("µg/m³");

QString prefixed(const QString& name, const QString& message) {
    return QStringLiteral("%1: %2").arg(name, message);
}

// The first column whose header is `wanted` (as written, or normalized alike).
std::optional<int> column_named(const QStringList& headers, const QString& wanted) {
    for (int i = 0; i < headers.size(); ++i) {
        if (headers[i].compare(wanted.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    const QString plain = normalized_header(wanted);
    for (int i = 0; i < headers.size(); ++i) {
        if (!plain.isEmpty() && normalized_header(headers[i]) == plain) return i;
    }
    return std::nullopt;
}

// The first column whose normalized header passes `test`.
template <typename Test>
std::optional<int> first_column(const QStringList& headers, Test test) {
    for (int i = 0; i < headers.size(); ++i) {
        if (test(normalized_header(headers[i]))) return i;
    }
    return std::nullopt;
}

bool is_one_of(const QString& name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names) {
        if (name == QStringView(candidate)) return true;
    }
    return false;
}

struct TimeColumns {
    int first = -1;
    int second = -1;  // a time column beside a date column
};

std::variant<TimeColumns, QString> time_columns(const QStringList& headers, const QString& named) {
    const auto missing = [&headers](const QString& column) {
        return QCoreApplication::translate("ReferenceFile", "no column named \"%1\" (columns: %2)")
            .arg(column, headers.join(QStringLiteral(", ")));
    };
    if (!named.isEmpty()) {
        if (const auto one = column_named(headers, named)) return TimeColumns{*one, -1};
        const QStringList parts = named.split(u',');
        if (parts.size() != 2) return missing(named);
        const auto date = column_named(headers, parts[0]);
        const auto time = column_named(headers, parts[1]);
        if (!date) return missing(parts[0]);
        if (!time) return missing(parts[1]);
        return TimeColumns{*date, *time};
    }
    const auto stamp = first_column(headers, [](const QString& name) {
        return name.contains(u"datetime") || name.contains(u"timestamp") ||
               is_one_of(name, {u"zeitstempel", u"utc", u"localtime"});
    });
    if (stamp) return TimeColumns{*stamp, -1};
    const auto date = first_column(headers, [](const QString& name) {
        return name.startsWith(u"date") || is_one_of(name, {u"datum", u"day", u"tag"});
    });
    const auto time = first_column(headers, [](const QString& name) {
        return name.startsWith(u"time") || is_one_of(name, {u"zeit", u"uhrzeit", u"hour"});
    });
    if (date && time) return TimeColumns{*date, *time};
    if (date || time) return TimeColumns{date.value_or(time.value_or(-1)), -1};
    return QCoreApplication::translate(
               "ReferenceFile", "no time column found (name it with --ref-time; columns: %1)")
        .arg(headers.join(QStringLiteral(", ")));
}

struct Reader {
    QString name;
    const ReferenceOptions& options;
    QTimeZone zone;
    QChar separator;
    QStringList headers;
    ReferenceData data;
    std::vector<StampedValue> values;

    std::optional<qint64> first_local_clock;  // the first stamp read without an offset
    bool hour_24 = false;                     // a stamp was written as 24:00

    std::optional<qint64> stamp_of(const QStringList& fields, const TimeColumns& time) {
        QString text = fields[time.first];
        if (time.second >= 0) text += u'T' + fields[time.second];
        const std::optional<ReadStamp> stamp = parse_stamp(text, zone);
        if (!stamp) return std::nullopt;
        if (stamp->local_clock && !first_local_clock) first_local_clock = stamp->msecs;
        hour_24 = hour_24 || stamp->hour_24;
        return stamp->msecs;
    }

    // Small negative values are measurements (a monitor's noise about zero), kept down to
    // options.minimum; replacing them by zero would bias every mean upwards.
    void take(const QString& cell, qint64 stamp, Pollutant pollutant,
              const QString& instrument = QString()) {
        const Cell parsed = parse_cell(cell, separator);
        switch (parsed.kind) {
            case CellKind::Empty:
                break;
            case CellKind::NotNumber:
                ++data.skipped.flagged;
                break;
            case CellKind::Number:
                if (is_sentinel(parsed.value)) {
                    ++data.skipped.sentinels;
                } else if (parsed.value < options.minimum) {
                    ++data.skipped.below_minimum;
                } else {
                    values.push_back({stamp, pollutant, parsed.value, instrument});
                }
                break;
        }
    }
};

std::optional<Pollutant> pollutant_named(const QString& text) {
    const QString name = normalized_header(text);
    if (name == u"pm25") return Pollutant::Pm2_5;
    if (name == u"pm10") return Pollutant::Pm10;
    return std::nullopt;
}

// One value per row: OpenAQ's archive and files like it.
std::optional<QString> read_long(Reader& reader, const QStringList& lines, int first) {
    const QStringList& headers = reader.headers;
    const int parameter = *column_named(headers, QStringLiteral("parameter"));
    const int value = *column_named(headers, QStringLiteral("value"));
    const auto units = first_column(
        headers, [](const QString& name) { return name == u"units" || name == u"unit"; });
    const auto location = column_named(headers, QStringLiteral("location"));
    const auto instrument = column_named(headers, QStringLiteral("sensors_id"));
    const auto time = time_columns(headers, reader.options.time_column);
    if (const auto* error = std::get_if<QString>(&time)) return *error;
    const TimeColumns columns = std::get<TimeColumns>(time);
    const int needed =
        std::max({parameter, value, units.value_or(0), columns.first, columns.second});
    for (int n = first; n < lines.size(); ++n) {
        if (lines[n].trimmed().isEmpty()) continue;
        const QStringList fields = split_csv_line(lines[n], reader.separator);
        if (fields.size() <= needed) {
            ++reader.data.skipped.bad_rows;
            continue;
        }
        const std::optional<Pollutant> pollutant = pollutant_named(fields[parameter]);
        if (!pollutant) continue;
        if (units && !is_microgram_units(fields[*units])) {
            return QCoreApplication::translate("ReferenceFile",
                                               "line %1: %2 in %3, not %4 (column %5)")
                .arg(n + 1)
                .arg(fields[parameter], fields[*units], MICROGRAMS, headers[*units]);
        }
        const std::optional<qint64> stamp = reader.stamp_of(fields, columns);
        if (!stamp) {
            ++reader.data.skipped.bad_rows;
            continue;
        }
        if (location && reader.data.name.isEmpty() && fields.size() > *location) {
            reader.data.name = fields[*location];
        }
        reader.take(fields[value], *stamp, *pollutant,
                    instrument && fields.size() > *instrument ? fields[*instrument] : QString());
    }
    return std::nullopt;
}

// A row per time, a column per pollutant.
std::optional<QString> read_wide(Reader& reader, const QStringList& lines, int first) {
    const QStringList& headers = reader.headers;
    const auto time = time_columns(headers, reader.options.time_column);
    if (const auto* error = std::get_if<QString>(&time)) return *error;
    const TimeColumns columns = std::get<TimeColumns>(time);

    struct ValueColumn {
        int index;
        Pollutant pollutant;
    };
    std::vector<ValueColumn> value_columns;
    for (const auto& [pollutant, named] :
         {std::pair{Pollutant::Pm2_5, reader.options.pm25_column},
          std::pair{Pollutant::Pm10, reader.options.pm10_column}}) {
        std::optional<int> index;
        if (!named.isEmpty()) {
            index = column_named(headers, named);
            if (!index) {
                return QCoreApplication::translate("ReferenceFile",
                                                   "no column named \"%1\" (columns: %2)")
                    .arg(named, headers.join(QStringLiteral(", ")));
            }
        } else {
            const QString key =
                pollutant == Pollutant::Pm2_5 ? QStringLiteral("pm25") : QStringLiteral("pm10");
            index = first_column(headers, [&key](const QString& name) { return name == key; });
        }
        if (!index) continue;
        if (const auto units = header_units(headers[*index])) {
            if (!is_microgram_units(*units)) {
                return QCoreApplication::translate("ReferenceFile",
                                                   "column \"%1\" is in %2, not %3")
                    .arg(headers[*index], *units, MICROGRAMS);
            }
        }
        value_columns.push_back({*index, pollutant});
    }
    if (value_columns.empty()) {
        return QCoreApplication::translate(
                   "ReferenceFile",
                   "no PM2.5 or PM10 column found (name one with --ref-pm25 or --ref-pm10; "
                   "columns: %1)")
            .arg(headers.join(QStringLiteral(", ")));
    }
    const auto units = first_column(
        headers, [](const QString& name) { return name == u"units" || name == u"unit"; });
    for (int n = first; n < lines.size(); ++n) {
        if (lines[n].trimmed().isEmpty()) continue;
        const QStringList fields = split_csv_line(lines[n], reader.separator);
        if (fields.size() <= std::max(columns.first, columns.second)) {
            ++reader.data.skipped.bad_rows;
            continue;
        }
        if (units && fields.size() > *units && !is_microgram_units(fields[*units])) {
            return QCoreApplication::translate("ReferenceFile",
                                               "line %1: values in %2, not %3 (column %4)")
                .arg(n + 1)
                .arg(fields[*units], MICROGRAMS, headers[*units]);
        }
        const std::optional<qint64> stamp = reader.stamp_of(fields, columns);
        if (!stamp) {
            ++reader.data.skipped.bad_rows;
            continue;
        }
        for (const ValueColumn& column : value_columns) {
            if (column.index < fields.size()) {
                reader.take(fields[column.index], *stamp, column.pollutant);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

ReferenceRead parse_reference_text(const QByteArray& text, const QString& name,
                                   const ReferenceOptions& options, qint64 offset_secs) {
    QTimeZone zone = QTimeZone::systemTimeZone();
    if (!options.zone.isEmpty()) {
        const auto named = zone_from_name(options.zone);
        if (!named) {
            return prefixed(name,
                            QCoreApplication::translate("ReferenceFile", "unknown time zone \"%1\"")
                                .arg(options.zone));
        }
        zone = *named;
    }
    QString content = QString::fromUtf8(text);
    if (content.startsWith(QChar(0xFEFF))) content.remove(0, 1);
    QStringList lines = content.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
    }
    int header = 0;
    while (header < lines.size() &&
           (lines[header].trimmed().isEmpty() || lines[header].startsWith(u'#'))) {
        ++header;
    }
    if (header == lines.size())
        return prefixed(name, QCoreApplication::translate("ReferenceFile", "empty file"));

    Reader reader{name, options, zone, detect_separator(lines[header]), {}, {}, {}, {}, false};
    reader.headers = split_csv_line(lines[header], reader.separator);
    const bool long_form = column_named(reader.headers, QStringLiteral("parameter")) &&
                           column_named(reader.headers, QStringLiteral("value"));
    const bool openaq = long_form && (column_named(reader.headers, QStringLiteral("location_id")) ||
                                      column_named(reader.headers, QStringLiteral("sensors_id")));
    reader.data.kind = openaq ? ReferenceKind::OpenAq : ReferenceKind::Csv;
    const std::optional<QString> error =
        long_form ? read_long(reader, lines, header + 1) : read_wide(reader, lines, header + 1);
    if (error) return prefixed(name, *error);
    if (reader.values.empty()) {
        const ReferenceSkips& skipped = reader.data.skipped;
        return prefixed(name, QCoreApplication::translate(
                                  "ReferenceFile",
                                  "no usable PM2.5 or PM10 values (%1 flagged, %2 below %3, %4 "
                                  "codes for no value, %5 rows without a readable time)")
                                  .arg(skipped.flagged)
                                  .arg(skipped.below_minimum)
                                  .arg(options.minimum)
                                  .arg(skipped.sentinels)
                                  .arg(skipped.bad_rows));
    }
    if (reader.data.name.isEmpty()) reader.data.name = name;
    if (reader.first_local_clock && zone.hasDaylightTime()) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(*reader.first_local_clock, zone);
        reader.data.add_note(
            QT_TRANSLATE_NOOP("ReferenceNotes",
                              "times without an offset were read in %1, with its summer time; for "
                              "a file kept in standard time all year, give --ref-zone %2"),
            {QString::fromUtf8(zone.id()), offset_name(zone.standardTimeOffset(at))});
    }
    // Only a stamp that ends its hour is written 24:00; OpenAQ's archive marks the end too.
    const StampMarks marks =
        options.marks.value_or(openaq || reader.hour_24 ? StampMarks::End : StampMarks::Start);
    place_reference_values(std::move(reader.values), marks, offset_secs, reader.data);
    return std::move(reader.data);
}

ReferenceRead read_reference_file(const QString& path, const ReferenceOptions& options,
                                  qint64 offset_secs) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return prefixed(shown, QCoreApplication::translate("ReferenceFile", "no such file"));
    if (!info.isFile())
        return prefixed(shown, QCoreApplication::translate("ReferenceFile", "not a file"));
    // zlib reads a file that is not gzipped as it is.
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (file == nullptr)
        return prefixed(shown, QCoreApplication::translate("ReferenceFile", "cannot be opened"));
    QByteArray text;
    char buffer[1 << 16];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    int code = Z_OK;
    const QString reason = got < 0 ? QString::fromUtf8(gzerror(file, &code)) : QString();
    gzclose(file);
    if (got < 0)
        return prefixed(
            shown, QCoreApplication::translate("ReferenceFile", "cannot be read: %1").arg(reason));
    ReferenceRead read = parse_reference_text(text, shown, options, offset_secs);
    if (auto* data = std::get_if<ReferenceData>(&read); data && data->name == shown) {
        data->name = info.fileName();
    }
    return read;
}
