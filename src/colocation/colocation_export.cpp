#include "colocation/colocation_export.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

const char PAIRS_CSV_HEADER[] = "hour_start,pollutant,sensor,reference";

namespace {

QString local_iso(qint64 msecs) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QString kind_name(ReferenceKind kind) {
    switch (kind) {
        case ReferenceKind::OpenAq:
            return QStringLiteral("openaq");
        case ReferenceKind::Csv:
            return QStringLiteral("csv");
        case ReferenceKind::Logs:
            return QStringLiteral("logs");
    }
    return {};
}

QJsonObject reference_json(const ReferenceData& reference) {
    const ReferenceSkips& skipped = reference.skipped;
    QJsonObject intervals;
    for (const Pollutant pollutant : POLLUTANTS) {
        const qint64 interval = reference.interval_msecs[pollutant_index(pollutant)];
        if (interval > 0) intervals.insert(pollutant_key(pollutant), interval / 60'000);
    }
    return {{QStringLiteral("name"), reference.name},
            {QStringLiteral("kind"), kind_name(reference.kind)},
            {QStringLiteral("interval_minutes"), intervals},
            {QStringLiteral("values"), QJsonObject{{QStringLiteral("pm2_5"), reference.values[0]},
                                                   {QStringLiteral("pm10"), reference.values[1]}}},
            {QStringLiteral("skipped"),
             QJsonObject{{QStringLiteral("flagged"), skipped.flagged},
                         {QStringLiteral("below_minimum"), skipped.below_minimum},
                         {QStringLiteral("codes_for_no_value"), skipped.sentinels},
                         {QStringLiteral("duplicates"), skipped.duplicates},
                         {QStringLiteral("unreadable_rows"), skipped.bad_rows},
                         {QStringLiteral("incomplete_hours"), skipped.incomplete_hours}}},
            {QStringLiteral("notes"), QJsonArray::fromStringList(reference.notes)}};
}

QJsonObject result_json(const ColocationResult& result) {
    QJsonObject object{{QStringLiteral("pollutant"), pollutant_key(result.pollutant)},
                       {QStringLiteral("averaging"), averaging_key(result.averaging)},
                       {QStringLiteral("pairs"), static_cast<qint64>(result.pairs.size())}};
    if (const auto& fit = result.fit) {
        object.insert(QStringLiteral("slope"), metric_as_printed(fit->slope, SLOPE_DECIMALS));
        object.insert(QStringLiteral("intercept"),
                      metric_as_printed(fit->intercept, ERROR_DECIMALS));
        object.insert(QStringLiteral("r2"), metric_as_printed(fit->r2, SLOPE_DECIMALS));
        object.insert(QStringLiteral("rmse"), metric_as_printed(fit->rmse, ERROR_DECIMALS));
        object.insert(QStringLiteral("nrmse_percent"),
                      metric_as_printed(fit->nrmse_percent, ERROR_DECIMALS));
        object.insert(QStringLiteral("mean_bias"),
                      metric_as_printed(fit->mean_bias, ERROR_DECIMALS));
    }
    if (!result.pairs.empty()) {
        const qint64 length = result.averaging == Averaging::Day ? 24 * 3'600'000 : 3'600'000;
        object.insert(
            QStringLiteral("period"),
            QJsonObject{
                {QStringLiteral("from"), local_iso(result.pairs.front().start_msecs)},
                {QStringLiteral("to"), local_iso(result.pairs.back().start_msecs + length)}});
    }
    if (const auto& met = result.targets) {
        object.insert(QStringLiteral("meets"),
                      QJsonObject{{QStringLiteral("slope"), met->slope},
                                  {QStringLiteral("intercept"), met->intercept},
                                  {QStringLiteral("r2"), met->r2},
                                  {QStringLiteral("error"), met->error}});
    }
    if (const auto& precision = result.precision) {
        object.insert(
            QStringLiteral("precision"),
            QJsonObject{{QStringLiteral("days"), precision->days},
                        {QStringLiteral("sd"), metric_as_printed(precision->sd, ERROR_DECIMALS)},
                        {QStringLiteral("cv_percent"),
                         metric_as_printed(precision->cv_percent, ERROR_DECIMALS)},
                        {QStringLiteral("meets"), precision->met}});
    }
    return object;
}

}  // namespace

QString colocation_note(const Colocation& colocation) {
    const QString days =
        colocation.enough_days()
            ? QStringLiteral("%1 valid 24-hour PM2.5 pairs").arg(colocation.pm25_days)
            : QStringLiteral(
                  "only %1 valid 24-hour PM2.5 pairs: EPA asks for at least %2 days of "
                  "co-location, so these figures are indicative")
                  .arg(colocation.pm25_days)
                  .arg(EPA_MIN_DAYS);
    const QString run =
        QStringLiteral("the longest run %1 days in a row").arg(colocation.pm25_longest_run_days);
    const QString targets =
        colocation.two_sensors
            ? QStringLiteral(
                  "between two sensors only precision applies (SD ≤ 5 µg/m³ or CV ≤ 30 %), "
                  "not EPA's accuracy targets")
            : QStringLiteral("EPA's targets are for PM2.5 at 24 hours");
    return days + QStringLiteral("; ") + run + QStringLiteral("; ") + targets;
}

QByteArray colocation_json(const ReferenceData& reference, const Colocation& colocation,
                           SeriesSet series, const std::optional<CorrectionProfile>& correction,
                           const QString& sensor_note) {
    QJsonArray results;
    for (const ColocationResult& result : colocation.results) results.append(result_json(result));
    QJsonObject root{
        {QStringLiteral("reference"), reference_json(reference)},
        {QStringLiteral("series"), series_set_name(series)},
        {QStringLiteral("enough_days"), colocation.enough_days()},
        {QStringLiteral("longest_run_days"), colocation.pm25_longest_run_days},
        {QStringLiteral("results"), results},
        {QStringLiteral("note"), colocation_note(colocation) + QStringLiteral("; ") + sensor_note}};
    if (colocation.from_msecs && colocation.to_msecs) {
        root.insert(QStringLiteral("period"),
                    QJsonObject{{QStringLiteral("from"), local_iso(*colocation.from_msecs)},
                                {QStringLiteral("to"), local_iso(*colocation.to_msecs)}});
    } else {
        root.insert(QStringLiteral("period"), QJsonValue::Null);
    }
    QJsonObject lines;
    if (correction) {
        for (const Pollutant pollutant : POLLUTANTS) {
            const auto& line = correction->lines[pollutant_index(pollutant)];
            if (!line) continue;
            lines.insert(pollutant_key(pollutant),
                         QJsonObject{{QStringLiteral("slope"), line->slope},
                                     {QStringLiteral("intercept"), line->intercept}});
        }
    }
    root.insert(QStringLiteral("correction"), correction ? QJsonValue(lines) : QJsonValue::Null);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool write_pairs_csv(QIODevice& out, const Colocation& colocation) {
    QByteArray text = QByteArray(PAIRS_CSV_HEADER) + "\r\n";
    for (const ColocationResult& result : colocation.results) {
        if (result.averaging != Averaging::Hour) continue;
        const QByteArray pollutant = pollutant_key(result.pollutant).toUtf8();
        for (const Pair& pair : result.pairs) {
            text += local_iso(pair.start_msecs).toUtf8() + ',' + pollutant + ',' +
                    QByteArray::number(metric_as_printed(pair.sensor, 2)) + ',' +
                    QByteArray::number(metric_as_printed(pair.reference, 2)) + "\r\n";
        }
    }
    return out.write(text) == text.size();
}
