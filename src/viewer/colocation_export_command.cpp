#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <limits>

#include "airquality/air_quality_note.h"
#include "airquality/period_sums.h"
#include "colocation/colocation_export.h"
#include "colocation/correction_profile.h"
#include "viewer/air_quality_figures.h"
#include "viewer/colocation_figures.h"
#include "viewer/colocation_pane.h"
#include "viewer/export_target.h"
#include "viewer/history_model.h"
#include "viewer/viewer_app.h"

// The comparison with a reference from the command line: the sensor's hourly means are those
// every other figure is made from (AirQualityFigures), corrected first when a profile is given.

namespace {

// The reference: a reference file, or this program's own logs of a second sensor read like the
// sensor's.
std::variant<ReferenceSide, ExportFailure> load_reference(const ColocationOptions& options,
                                                          SeriesSet set, qint64 offset_secs) {
    if (!is_sensor_logs(options.reference_path)) {
        auto read = read_reference_side(options.reference_path, options.reference, offset_secs);
        if (auto* error = std::get_if<QString>(&read)) return ExportFailure{*error, 2};
        return std::move(std::get<ReferenceSide>(read));
    }
    HistoryModel model;
    if (auto failure = load_for_export(model, options.reference_path)) return *failure;
    AirQualityFigures figures;
    figures.update(model.history());
    return sensor_side(QFileInfo(options.reference_path).fileName(), figures.hours(), set,
                       offset_secs);
}

// The pane as a picture.
QByteArray pane_png(ColocationFigures figures) {
    ColocationPane pane;
    pane.resize(1000, 720);
    pane.show_figures(std::move(figures));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pane.grab().save(&buffer, "PNG");
    return bytes;
}

void print_note(const QString& note) {
    std::fputs(QStringLiteral("quellaris-viewer: %1\n").arg(note).toLocal8Bit().constData(),
               stderr);
}

}  // namespace

std::optional<ExportFailure> run_colocation_export(const ViewerOptions& options,
                                                   const HistoryModel& model) {
    const ColocationOptions& given = options.colocation;
    if (is_sensor_logs(given.reference_path)) {
        // Neither sensor is the truth: a correction would correct one of them towards the other.
        if (!given.correction_path.isEmpty()) {
            return ExportFailure{
                QCoreApplication::translate("Export",
                                            "--correction corrects one side only: leave it out "
                                            "when the reference is a second sensor"),
                2};
        }
        if (!given.save_correction_path.isEmpty()) {
            return ExportFailure{
                QCoreApplication::translate("Export",
                                            "--save-correction learns from a reference "
                                            "monitor, not from a second sensor"),
                2};
        }
    }
    const qint64 offset = model.offset_secs();
    SeriesSet set = options.series;
    std::optional<CorrectionProfile> correction;
    if (!given.correction_path.isEmpty()) {
        auto loaded = load_correction(given.correction_path);
        if (auto* error = std::get_if<QString>(&loaded)) return ExportFailure{*error, 2};
        correction = std::get<CorrectionProfile>(loaded);
        set = correction->series;
    }
    auto loaded = load_reference(given, set, offset);
    if (auto* failure = std::get_if<ExportFailure>(&loaded)) return *failure;

    // Whole days of local standard time, as every export's range: a day cut on the sensor's
    // side would be paired with the reference's whole day.
    AirQualityFigures figures;
    figures.update(model.history());
    const auto first =
        options.from ? standard_period_start(qRound64(*options.from * 1000), MSECS_PER_DAY, offset)
                     : std::numeric_limits<qint64>::min();
    const auto last =
        options.to ? standard_period_start(qRound64(*options.to * 1000), MSECS_PER_DAY, offset) +
                         MSECS_PER_DAY - 1
                   : std::numeric_limits<qint64>::max();
    const auto range = figures.hours_between(first, last);
    std::vector<HourlyMeans> hours(range.begin(), range.end());
    if (correction) apply_correction(*correction, hours);

    ColocationFigures made =
        colocation_figures(std::move(std::get<ReferenceSide>(loaded)), hours, set, offset,
                           correction ? correction->label() : QString::fromUtf8(UNCORRECTED_NOTE));
    const std::optional<CorrectionProfile> learned = made.learned;
    if (!given.save_correction_path.isEmpty()) {
        const QString reference = QDir::toNativeSeparators(given.reference_path);
        if (!learned) {
            return ExportFailure{QCoreApplication::translate(
                                     "Export", "%1: no 24-hour pairs to fit a correction from")
                                     .arg(reference),
                                 2};
        }
        if (const auto shortfall = correction_shortfall(*learned); shortfall && !given.force) {
            return ExportFailure{
                QCoreApplication::translate("Export",
                                            "%1: correction not saved: %2; --force saves it "
                                            "anyway")
                    .arg(reference, *shortfall),
                2};
        }
    }
    for (const QString& note : made.reference.shown_notes) print_note(note);

    QByteArray bytes;
    if (*options.colocation_as == ColocationExport::Pairs) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        write_pairs_csv(buffer, made.colocation);
    } else if (options.export_path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        bytes = pane_png(std::move(made));
    } else {
        bytes =
            colocation_json(made.reference, made.colocation, set, made.learned, made.sensor_note);
    }
    ExportTarget target(options.export_path);
    QIODevice* out = target.open();
    if (out == nullptr) return ExportFailure{target.error(), 1};
    if (const auto reason = write_all(*out, bytes)) {
        target.cancel();
        return ExportFailure{export_error(options.export_path, *reason), 1};
    }
    if (auto error = target.commit()) return ExportFailure{*error, 1};

    if (!given.save_correction_path.isEmpty()) {
        if (auto error = save_correction(*learned, given.save_correction_path)) {
            return ExportFailure{*error, 1};
        }
    }
    return std::nullopt;
}
