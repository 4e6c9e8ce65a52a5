// Cost of making each log row durable: appends rows the way a recording does (open, write,
// fdatasync, close per row) and the same rows without the fdatasync, in a folder on the disk
// under test, and prints the time per row of both and their difference.
//
//   quellaris-log-append-bench [--rows N] [FOLDER]
//
// FOLDER defaults to the current folder (a RAM file system such as /tmp would show no cost).

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "logfile/log_file_append.h"
#include "logfile/log_row.h"

namespace {

constexpr int BAD_USAGE = 2;

int usage_error(const QString& text) {
    QTextStream(stderr) << "quellaris-log-append-bench: " << text
                        << " (usage: quellaris-log-append-bench [--rows N] [FOLDER])\n";
    return BAD_USAGE;
}

PMReading reading_of(int index) {
    const QString value = QString::number(index % 500);
    return {value, value, value, value, value, value};
}

// Microseconds per row, in the order written.
using Timings = std::vector<double>;

Timings append_durable(const QString& path, int rows) {
    Timings timings;
    QElapsedTimer clock;
    for (int index = 1; index <= rows; ++index) {
        const QByteArray row = log_row_line(index, QDateTime::currentDateTime(), reading_of(index));
        clock.start();
        const LogAppendOutcome outcome = append_log_row(path, row);
        timings.push_back(clock.nsecsElapsed() / 1000.0);
        if (!outcome.row_written || outcome.error) return {};
    }
    return timings;
}

// The same open, write and close per row, without the fdatasync.
Timings append_cached(const QString& path, int rows) {
    Timings timings;
    QElapsedTimer clock;
    for (int index = 1; index <= rows; ++index) {
        QByteArray row = log_row_line(index, QDateTime::currentDateTime(), reading_of(index));
        if (index == 1) row.prepend(log_header_line());
        clock.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) return {};
        const bool written = file.write(row) == row.size();
        file.close();
        timings.push_back(clock.nsecsElapsed() / 1000.0);
        if (!written) return {};
    }
    return timings;
}

double median(Timings timings) {
    std::sort(timings.begin(), timings.end());
    return timings[timings.size() / 2];
}

double mean(const Timings& timings) {
    double sum = 0;
    for (double t : timings) sum += t;
    return sum / static_cast<double>(timings.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = 200;
    QString folder = QStringLiteral(".");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) {
            bool ok = false;
            rows = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || rows < 1) return usage_error(QStringLiteral("--rows needs a whole number of at least 1"));
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage_error(QStringLiteral("unknown option %1").arg(args[i]));
        } else {
            folder = args[i];
        }
    }
    QTemporaryDir dir(folder + QStringLiteral("/quellaris-bench-XXXXXX"));
    if (!dir.isValid()) return usage_error(QStringLiteral("cannot write in %1").arg(folder));

    const Timings durable = append_durable(dir.filePath(QStringLiteral("durable.txt")), rows);
    const Timings cached = append_cached(dir.filePath(QStringLiteral("cached.txt")), rows);
    if (durable.empty() || cached.empty()) {
        std::fprintf(stderr, "quellaris-log-append-bench: writing in %s failed\n",
                     qPrintable(dir.path()));
        return 1;
    }
    std::printf("%d rows in %s\n", rows, qPrintable(QFileInfo(dir.path()).absoluteFilePath()));
    std::printf("with fdatasync:    median %9.1f us/row, mean %9.1f us/row\n", median(durable),
                mean(durable));
    std::printf("without fdatasync: median %9.1f us/row, mean %9.1f us/row\n", median(cached),
                mean(cached));
    std::printf("fdatasync costs:   median %9.1f us/row, mean %9.1f us/row\n",
                median(durable) - median(cached), mean(durable) - mean(cached));
    return 0;
}
