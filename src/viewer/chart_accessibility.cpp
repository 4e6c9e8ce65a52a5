#include "viewer/chart_accessibility.h"

#include <qcustomplot.h>

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "airquality/shown_text.h"
#include "viewer/history.h"
#include "viewer/profile_view.h"

namespace {

QAccessibleInterface* chart_interface(const QString& /*class_name*/, QObject* object) {
    if (qobject_cast<QCustomPlot*>(object) == nullptr &&
        qobject_cast<ProfileView*>(object) == nullptr) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
}

QString local_time(qint64 msecs) { return shown_date_time(QDateTime::fromMSecsSinceEpoch(msecs)); }

// The texts' context for translators, as a widget's class is for its texts.
class ChartDescription {
    Q_DECLARE_TR_FUNCTIONS(ChartDescription)
};

QString number(double value) { return shown_concentration(value); }

// The figures of one column over the periods (hours or days, `length` long) that overlap
// [from, to].
template <typename Period>
DescribedSeries period_figures(const QString& name, std::span<const Period> periods, int column,
                               qint64 length_msecs, qint64 from_msecs, qint64 to_msecs) {
    DescribedSeries described{name, {}, std::nullopt};
    SeriesSummary& summary = described.summary;
    double sum = 0;
    auto at = std::lower_bound(
        periods.begin(), periods.end(), from_msecs - length_msecs + 1,
        [](const Period& period, qint64 msecs) { return period.start_msecs < msecs; });
    for (; at != periods.end() && at->start_msecs <= to_msecs; ++at) {
        const std::optional<double>& mean = at->means[column];
        if (!mean) continue;
        summary.min = summary.count == 0 ? *mean : std::min(summary.min, *mean);
        summary.max = summary.count == 0 ? *mean : std::max(summary.max, *mean);
        sum += *mean;
        ++summary.count;
        described.latest = *mean;
    }
    if (summary.count > 0) summary.mean = sum / static_cast<double>(summary.count);
    return described;
}

// The group with the highest mean of `pollutant`, and that mean; nullopt when none has one.
std::optional<std::pair<int, double>> highest_group(std::span<const ProfileBin> bins,
                                                    Pollutant pollutant) {
    std::optional<std::pair<int, double>> highest;
    for (int group = 0; group < static_cast<int>(bins.size()); ++group) {
        const std::optional<double>& mean = bins[group].of(pollutant).mean;
        if (mean && (!highest || *mean > highest->second)) highest = std::make_pair(group, *mean);
    }
    return highest;
}

}  // namespace

void install_chart_accessibility() { QAccessible::installFactory(chart_interface); }

QString chart_description(qint64 from_msecs, qint64 to_msecs,
                          const std::vector<DescribedSeries>& series, const QString& more) {
    QStringList parts{
        ChartDescription::tr("%1 to %2.").arg(local_time(from_msecs), local_time(to_msecs))};
    for (const DescribedSeries& one : series) {
        if (one.summary.count == 0) {
            parts << ChartDescription::tr("%1: no values.").arg(one.name);
            continue;
        }
        const QString low = number(one.summary.min);
        const QString mean = number(one.summary.mean);
        const QString high = number(one.summary.max);
        parts << (one.latest
                      ? ChartDescription::tr("%1: lowest %2, mean %3, highest %4, latest %5 µg/m³.")
                            .arg(one.name, low, mean, high, number(*one.latest))
                      : ChartDescription::tr("%1: lowest %2, mean %3, highest %4 µg/m³.")
                            .arg(one.name, low, mean, high));
    }
    if (!more.isEmpty()) parts << more;
    return parts.join(u' ');
}

void describe_chart(QWidget* chart, const QString& description) {
    if (chart->accessibleDescription() != description) chart->setAccessibleDescription(description);
}

std::optional<double> latest_minute_mean(const History& history, int column, qint64 from_msecs,
                                         qint64 to_msecs) {
    const RollupBucket* newest = nullptr;
    for (const auto& recording : history.recordings()) {
        const RollupLevel& minutes = recording->rollups.level(RollupResolution::Minute);
        const auto [first, last] = minutes.overlapping(from_msecs, to_msecs);
        for (std::size_t i = last; i-- > first;) {
            const RollupBucket& bucket = minutes.buckets[i];
            if (newest != nullptr && bucket.start_msecs <= newest->start_msecs) break;
            if (bucket.counts[column] > 0) {
                newest = &bucket;
                break;
            }
        }
    }
    if (newest == nullptr) return std::nullopt;
    return newest->sums[column] / newest->counts[column];
}

QString air_quality_chart_description(ShowMode mode, SeriesSet set,
                                      std::span<const HourlyMeans> hours,
                                      std::span<const DailyMeans> days,
                                      const AirQualitySummary& summary, qint64 from_msecs,
                                      qint64 to_msecs) {
    const bool daily = mode == ShowMode::Daily;
    std::vector<DescribedSeries> series;
    QStringList nowcasts;
    for (const Pollutant pollutant : {Pollutant::Pm2_5, Pollutant::Pm10}) {
        const QString name = (daily ? ChartDescription::tr("%1 (%2), daily means")
                                    : ChartDescription::tr("%1 (%2), hourly means"))
                                 .arg(pollutant_name(pollutant), series_set_name(set).toUpper());
        const int column = pollutant_column(set, pollutant);
        series.push_back(
            daily ? period_figures(name, days, column, 86'400'000, from_msecs, to_msecs)
                  : period_figures(name, hours, column, 3'600'000, from_msecs, to_msecs));
        const std::optional<LatestNowCast>& latest = summary.of(pollutant).latest_nowcast;
        if (!latest) continue;
        const QString category = latest->aqi ? aqi_category_text(latest->aqi->category) : QString();
        nowcasts << ChartDescription::tr("%1 %2 µg/m³ (%3)")
                        .arg(pollutant_name(pollutant), number(latest->concentration), category);
    }
    const QString more =
        nowcasts.isEmpty()
            ? ChartDescription::tr("No NowCast in this range.")
            : ChartDescription::tr("Latest NowCast: %1.").arg(nowcasts.join(QStringLiteral("; ")));
    return chart_description(from_msecs, to_msecs, series, more);
}

QString profile_description(std::span<const ProfileBin> hours,
                            std::span<const ProfileBin> weekdays) {
    const QLocale locale;
    QStringList parts;
    for (const Pollutant pollutant : {Pollutant::Pm2_5, Pollutant::Pm10}) {
        const auto hour = highest_group(hours, pollutant);
        const auto weekday = highest_group(weekdays, pollutant);
        if (!hour || !weekday) {
            parts << ChartDescription::tr("%1: no valid hours.").arg(pollutant_name(pollutant));
            continue;
        }
        parts << ChartDescription::tr(
                     "%1: highest on average at %2 (%3 µg/m³) and on %4 (%5 µg/m³).")
                     .arg(pollutant_name(pollutant),
                          locale.toString(QTime(hour->first, 0), QLocale::ShortFormat),
                          shown_concentration(hour->second),
                          locale.dayName(weekday->first + 1, QLocale::LongFormat),
                          shown_concentration(weekday->second));
    }
    return parts.join(u' ');
}
