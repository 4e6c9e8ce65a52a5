#include "viewer/colocation_figures.h"

#include <QFileInfo>

#include "airquality/period_sums.h"

bool is_sensor_logs(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() || (info.isFile() && info.fileName().startsWith(u"pm_log_"));
}

std::variant<ReferenceSide, QString> read_reference_side(const QString& path,
                                                         const ReferenceOptions& options,
                                                         qint64 offset_secs) {
    ReferenceRead read = read_reference_file(path, options, offset_secs);
    if (auto* error = std::get_if<QString>(&read)) return *error;
    ReferenceSide side;
    side.data = std::move(std::get<ReferenceData>(read));
    side.means = reference_means(side.data, offset_secs);
    return side;
}

ReferenceSide sensor_side(const QString& name, std::span<const HourlyMeans> hours, SeriesSet set,
                          qint64 offset_secs) {
    ReferenceSide side;
    side.data.kind = ReferenceKind::Logs;
    side.data.name = name;
    side.means = side_means(hours, set, offset_secs);
    for (const Pollutant pollutant : POLLUTANTS) {
        const int index = pollutant_index(pollutant);
        side.data.values[index] = static_cast<qint64>(side.means.hours[index].size());
        if (side.data.values[index] > 0) side.data.interval_msecs[index] = MSECS_PER_HOUR;
    }
    side.two_sensors = true;
    return side;
}

ColocationFigures colocation_figures(ReferenceSide reference,
                                     std::span<const HourlyMeans> sensor_hours, SeriesSet set,
                                     qint64 offset_secs, const QString& sensor_note) {
    ColocationFigures figures;
    figures.series = set;
    figures.sensor = side_means(sensor_hours, set, offset_secs);
    figures.reference_means = std::move(reference.means);
    figures.colocation = colocate(figures.sensor, figures.reference_means, reference.two_sensors);
    figures.reference = std::move(reference.data);
    if (!reference.two_sensors) {
        figures.learned = correction_from(figures.colocation, figures.reference.name, set);
    }
    figures.sensor_note = sensor_note;
    return figures;
}
