#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <limits>

#include "airquality/air_quality_note.h"
#include "airquality/period_sums.h"
#include "colocation/colocation_export.h"
#include "colocation/correction_profile.h"
#include "viewer/air_quality_figures.h"
#include "viewer/colocation_pane.h"
#include "viewer/export_target.h"
#include "viewer/history_model.h"
#include "viewer/viewer_app.h"

// The comparison with a reference from the command line: the sensor's hourly means are those
// every other figure is made from (AirQualityFigures), corrected first when a profile is given.

namespace {

struct Reference {
    ReferenceData data;
    SideMeans means;
    bool two_sensors = false;
};

// A reference file, or this program's own logs of a second sensor read like the first.
std::variant<Reference, ExportFailure> load_reference(const ColocationOptions& options,
                                                      SeriesSet set, qint64 offset_secs) {
    const QFileInfo info(options.reference_path);
    const bool logs = info.isDir() || (info.isFile() && info.fileName().startsWith(u"pm_log_"));
    if (!logs) {
        ReferenceRead read =
            read_reference_file(options.reference_path, options.reference, offset_secs);
        if (auto* error = std::get_if<QString>(&read)) return ExportFailure{*error, 2};
        Reference reference{std::move(std::get<ReferenceData>(read)), {}, false};
        reference.means = reference_means(reference.data, offset_secs);
        return reference;
    }
    HistoryModel model;
    if (auto failure = load_for_export(model, options.reference_path)) return *failure;
    AirQualityFigures figures;
    figures.update(model.history());
    Reference reference;
    reference.data.kind = ReferenceKind::Logs;
    reference.data.name = info.fileName();
    reference.means = side_means(figures.hours(), set, offset_secs);
    for (const Pollutant pollutant : POLLUTANTS) {
        const int index = pollutant_index(pollutant);
        reference.data.values[index] = static_cast<qint64>(reference.means.hours[index].size());
    }
    reference.two_sensors = true;
    return reference;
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

}  // namespace

std::optional<ExportFailure> run_colocation_export(const ViewerOptions& options,
                                                   const HistoryModel& model) {
    const ColocationOptions& given = options.colocation;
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
    Reference& reference = std::get<Reference>(loaded);

    AirQualityFigures figures;
    figures.update(model.history());
    const auto first =
        options.from ? standard_period_start(qRound64(*options.from * 1000), MSECS_PER_DAY, offset)
                     : std::numeric_limits<qint64>::min();
    const auto last =
        options.to ? qRound64(*options.to * 1000) : std::numeric_limits<qint64>::max();
    const auto range = figures.hours_between(first, last);
    std::vector<HourlyMeans> hours(range.begin(), range.end());
    if (correction) apply_correction(*correction, hours);

    ColocationFigures made;
    made.series = set;
    made.sensor = side_means(hours, set, offset);
    made.reference_means = std::move(reference.means);
    made.colocation = colocate(made.sensor, made.reference_means, reference.two_sensors);
    made.reference = std::move(reference.data);
    made.learned = correction_from(made.colocation, made.reference.name, set);
    made.sensor_note = correction ? correction->label() : QString::fromUtf8(UNCORRECTED_NOTE);
    const std::optional<CorrectionProfile> learned = made.learned;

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
        if (!learned) {
            return ExportFailure{QStringLiteral("%1: no 24-hour pairs to fit a correction from")
                                     .arg(QDir::toNativeSeparators(given.reference_path)),
                                 2};
        }
        if (auto error = save_correction(*learned, given.save_correction_path)) {
            return ExportFailure{*error, 1};
        }
    }
    return std::nullopt;
}
