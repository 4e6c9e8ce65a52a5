#include "log_gen_options.h"

#include <limits>

const char* const LOG_GEN_USAGE =
    "usage: quellaris-log-gen --rows N [--interval S] [--start ISO] OUT";

namespace {

bool positive_number(const QString& text, qint64 max, qint64& value) {
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value > 0 && value <= max;
}

}  // namespace

std::variant<LogGenOptions, QString> parse_log_gen_options(const QStringList& arguments,
                                                           const QDateTime& now) {
    LogGenOptions options;
    bool have_rows = false;
    bool have_start = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool is_option = argument == QLatin1String("--rows") ||
                               argument == QLatin1String("--interval") ||
                               argument == QLatin1String("--start");
        if (is_option && i + 1 == arguments.size()) {
            return QStringLiteral("%1 needs a value").arg(argument);
        }
        if (argument == QLatin1String("--rows")) {
            // The index column is an int.
            if (!positive_number(arguments[++i], std::numeric_limits<int>::max(), options.rows)) {
                return QStringLiteral("--rows: not a whole number from 1 to %1: %2")
                    .arg(std::numeric_limits<int>::max())
                    .arg(arguments[i]);
            }
            have_rows = true;
        } else if (argument == QLatin1String("--interval")) {
            qint64 interval = 0;
            if (!positive_number(arguments[++i], 86400, interval)) {
                return QStringLiteral(
                           "--interval: not a whole number of seconds from 1 to 86400: %1")
                    .arg(arguments[i]);
            }
            options.interval_secs = static_cast<int>(interval);
        } else if (argument == QLatin1String("--start")) {
            options.start = QDateTime::fromString(arguments[++i], Qt::ISODate);
            if (!options.start.isValid()) {
                return QStringLiteral("--start: not an ISO 8601 date and time: %1")
                    .arg(arguments[i]);
            }
            options.start = options.start.toLocalTime();
            have_start = true;
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return QStringLiteral("unknown option: %1").arg(argument);
        } else if (!options.out.isEmpty()) {
            return QStringLiteral("more than one output file: %1").arg(argument);
        } else {
            options.out = argument;
        }
    }
    if (!have_rows) return QStringLiteral("--rows is missing");
    if (options.out.isEmpty()) return QStringLiteral("the output file is missing");
    if (!have_start) {
        const QDateTime whole_second = now.addMSecs(-now.time().msec());
        options.start = whole_second.addSecs(-(options.rows - 1) * options.interval_secs);
    }
    return options;
}
