// Prints what co-location costs on a history as the viewer holds it (rollups, from the cache
// when it holds), and what all the figures of the whole history cost corrected and uncorrected:
//
//   quellaris-colocation-figures FOLDER REFERENCE.csv
//   quellaris-colocation-figures --make-reference OUT.csv FROM HOURS   (OpenAQ rows, hourly)
//
// Figures, never a verdict: each step is the median of five runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "colocation/colocation_metrics.h"
#include "colocation/correction_profile.h"
#include "colocation/reference_file.h"
#include "viewer/air_quality_figures.h"
#include "viewer/history_model.h"
#include "viewer/viewer_app.h"

namespace {

// Odd, so that RUNS / 2 lands on the true middle of the sorted times: with five runs that is index
// 2, with two times on either side. An even count would pick the upper of two middle values.
constexpr int RUNS = 5;

// Runs the step RUNS times on this thread and returns the middle wall-clock time, so one slow
// first run, such as one with cold file caches, does not shift the figure. The step must be
// repeatable: what it stores through its captures is overwritten by each run, and callers go on
// with the result of the last.
template <typename Step>
double median_seconds(Step step) {
    std::vector<double> seconds;
    for (int run = 0; run < RUNS; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        seconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[RUNS / 2];
}

// Returns the exit status for main: 0 once the rows are written, 2 when the arguments or the file
// cannot be used.
int make_reference(const QString& path, const QString& from, int hours) {
    const QDateTime start = QDateTime::fromString(from, Qt::ISODate);
    QFile file(path);
    // Opening comes last because WriteOnly truncates: a bad start time or hour count leaves an
    // existing file untouched.
    if (!start.isValid() || hours <= 0 || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s from %s for %d hours\n", qPrintable(path),
                     qPrintable(from), hours);
        return 2;
    }
    file.write("location_id,sensors_id,location,datetime,lat,lon,parameter,units,value\n");
    for (int hour = 0; hour < hours; ++hour) {
        // Rows carry the end of their hour: with a start of 00:00, hour 0 is stamped 01:00.
        const QDateTime end = start.addSecs((hour + 1) * 3600LL);
        // A local time prints in ISO form without its offset; converting it to a fixed offset
        // first puts the offset into the text, so the stamp names one instant wherever it is read.
        const QByteArray stamp =
            end.toOffsetFromUtc(end.offsetFromUtc()).toString(Qt::ISODate).toUtf8();
        // A roughly daily wave (24 * 0.26 is close to a full turn) plus a step that grows by 1 a
        // day and restarts after nine days, so values stay between 4 and 28. Hour 30: 12 + 7.99 +
        // 1 gives 21.0 for pm25 and, multiplied before rounding, 33.6 for pm10.
        const double value = 12 + 8 * std::sin(hour * 0.26) + (hour / 24 % 9);
        file.write("1,1,Bench," + stamp + ",0,0,pm25,µg/m³," + QByteArray::number(value, 'f', 1) +
                   "\n1,2,Bench," + stamp + ",0,0,pm10,µg/m³," +
                   QByteArray::number(value * 1.6, 'f', 1) + '\n');
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed. Offscreen lets
    // the tool run without a display; a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // The count includes the program name. HOURS that is not a number becomes 0, which
    // make_reference refuses.
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--make-reference")) {
        return make_reference(arguments[2], arguments[3], arguments[4].toInt());
    }
    if (arguments.size() != 3) {
        std::fprintf(stderr,
                     "usage: quellaris-colocation-figures FOLDER REFERENCE\n"
                     "       quellaris-colocation-figures --make-reference OUT FROM HOURS\n");
        return 2;
    }
    QElapsedTimer opening;
    opening.start();
    HistoryModel model;
    if (auto failure = load_for_export(model, arguments[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(failure->message));
        return failure->exit_status;
    }
    const History& history = model.history();
    const qint64 offset = model.offset_secs();
    std::printf("history: %lld rows in %zu recordings, read in %.3f s\n",
                static_cast<long long>(history.rows()), history.recordings().size(),
                static_cast<double>(opening.nsecsElapsed()) / 1e9);

    // The co-location as --as colocation and the pane make it: the sensor's hours from the
    // rollups, the reference read, the pairs and metrics.
    std::vector<HourlyMeans> hours;
    // A new object for each run keeps one run's work from shortening the next. The hours are
    // copied out because the object ends with the step.
    const double hours_s = median_seconds([&] {
        AirQualityFigures figures;
        figures.update(history);
        hours.assign(figures.hours().begin(), figures.hours().end());
    });
    std::optional<ReferenceData> reference;
    const double reference_s = median_seconds([&] {
        // A failed read leaves the optional empty, which is checked once after the timing.
        ReferenceRead read = read_reference_file(arguments[2], {}, offset);
        if (auto* data = std::get_if<ReferenceData>(&read)) reference = std::move(*data);
    });
    if (!reference) {
        std::fprintf(stderr, "%s: not a reference file\n", qPrintable(arguments[2]));
        return 2;
    }
    Colocation colocation;
    const double pairs_s = median_seconds([&] {
        colocation = colocate(side_means(hours, SeriesSet::Atm, offset),
                              reference_means(*reference, offset), false);
    });
    // The total adds three separate medians; it is not the median of whole passes.
    std::printf(
        "co-location: sensor hours %.3f s + reference (%lld values) %.3f s + pairs and "
        "metrics %.3f s = %.3f s (target 0.5 s); %lld days paired\n",
        hours_s, static_cast<long long>(reference->values[0] + reference->values[1]), reference_s,
        pairs_s, hours_s + reference_s + pairs_s, static_cast<long long>(colocation.pm25_days));

    // The whole history shown: its hours and days, the summary of all of it and every hour
    // rated, uncorrected and then corrected.
    const std::optional<CorrectionProfile> profile =
        correction_from(colocation, reference->name, SeriesSet::Atm);
    const std::optional<TimeSpan> span = history.span();
    // Still a success, since the co-location figures are already printed.
    if (!profile || !span) {
        std::printf("no correction could be fitted: the corrected history is not measured\n");
        return 0;
    }
    // Indexed by the loop's bool: 0 uncorrected, 1 corrected.
    double shown[2] = {0, 0};
    for (const bool corrected : {false, true}) {
        shown[corrected] = median_seconds([&] {
            AirQualityFigures figures;
            if (corrected) figures.set_correction(profile);
            figures.update(history);
            const AirQualityReport report =
                figures.report(span->first_msecs, span->last_msecs, SeriesSet::Atm);
            const auto rated =
                figures.hour_figures(span->first_msecs, span->last_msecs, SeriesSet::Atm);
            // Empty results end the program, so no time is printed for a run that computed
            // nothing.
            if (report.note.isEmpty() || rated.empty()) std::abort();
        });
    }
    std::printf("whole history's figures: uncorrected %.3f s, corrected %.3f s (%s)\n", shown[0],
                shown[1], qPrintable(profile->label()));
    return 0;
}
