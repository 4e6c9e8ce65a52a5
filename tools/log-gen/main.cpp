// quellaris-log-gen --rows N [--interval S] [--start ISO] OUT
// Writes a measurement log of N rows, S seconds apart (default 1), the first at the local time
// ISO (default: so the last row is now), through the monitor's own header and row writer.

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <limits>

#include "log_gen_options.h"
#include "log_gen_values.h"
#include "logfile/log_row.h"

namespace {

// The local time of a UTC instant, as a date-time with a fixed offset: it prints the same date
// and time as local time would, without a time zone lookup for each of a million rows. The
// offset is looked up once a minute; switches of the offset fall on whole minutes.
QDateTime local_wall_clock(qint64 utc_secs) {
    static qint64 minute = std::numeric_limits<qint64>::min();
    static int offset = 0;
    if (utc_secs / 60 != minute) {
        minute = utc_secs / 60;
        offset = QDateTime::fromSecsSinceEpoch(minute * 60, Qt::LocalTime).offsetFromUtc();
    }
    return QDateTime::fromSecsSinceEpoch(utc_secs, Qt::OffsetFromUTC, offset);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto parsed = parse_log_gen_options(app.arguments().mid(1), QDateTime::currentDateTime());
    if (const QString* error = std::get_if<QString>(&parsed)) {
        std::fprintf(stderr, "quellaris-log-gen: %s (%s)\n", qPrintable(*error), LOG_GEN_USAGE);
        return 2;
    }
    const LogGenOptions& options = std::get<LogGenOptions>(parsed);

    // Written under a temporary name and renamed at the end: a reader never sees half a log.
    QSaveFile file(options.out);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "quellaris-log-gen: %s: %s\n", qPrintable(options.out),
                     qPrintable(file.errorString()));
        return 2;
    }
    const qint64 start_secs = options.start.toSecsSinceEpoch();
    QByteArray buffer = log_header_line();
    for (qint64 index = 1; index <= options.rows; ++index) {
        const QDateTime at = local_wall_clock(start_secs + (index - 1) * options.interval_secs);
        buffer += log_row_line(static_cast<int>(index), at,
                               generated_reading(index, at.time().msecsSinceStartOfDay() / 1000));
        if (buffer.size() >= (1 << 20) || index == options.rows) {
            if (file.write(buffer) != buffer.size()) break;
            buffer.clear();
        }
    }
    if (!file.commit()) {
        std::fprintf(stderr, "quellaris-log-gen: %s: %s\n", qPrintable(options.out),
                     qPrintable(file.errorString()));
        return 1;
    }
    std::printf("%s: %lld rows\n", qPrintable(options.out), static_cast<long long>(options.rows));
    return 0;
}
