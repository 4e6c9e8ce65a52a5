#include "colocation/reference_data.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "airquality/period_sums.h"

namespace {

// Values a day apart or more (as a nominal interval) are daily values.
constexpr qint64 DAILY_INTERVAL_MSECS = MSECS_PER_DAY;

// The intervals stations average over, longest first.
constexpr qint64 NOMINAL_MINUTES[] = {24 * 60, 60, 30, 15, 10, 5, 2, 1};

// The median step between the distinct times of `sorted`; an hour when there is no second time.
qint64 median_step(const std::vector<qint64>& sorted) {
    std::vector<qint64> steps;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const qint64 step = sorted[i] - sorted[i - 1];
        if (step > 0) steps.push_back(step);
    }
    if (steps.empty()) return MSECS_PER_HOUR;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

// The longest nominal interval the usual step is a whole multiple of (within a tenth of the
// interval, for stations a few minutes off): hourly values with every other hour missing step
// two hours, yet each averages one.
qint64 nominal_interval(qint64 step) {
    for (const qint64 minutes : NOMINAL_MINUTES) {
        const qint64 interval = minutes * 60'000;
        const qint64 multiple = (step + interval / 2) / interval;
        if (multiple >= 1 && std::abs(step - multiple * interval) <= interval / 10) {
            return interval;
        }
    }
    return step;
}

// The instruments whose values of `pollutant` are used, from `sorted`: in the order of their first
// values (the file's order at equal times), each one that measured while none before it did. A
// station's instrument replaced by another continues one series; two measuring at once are two
// series, of which the first is used, and `notes` says so.
QStringList instruments_used(const std::vector<StampedValue>& sorted, Pollutant pollutant,
                             ReferenceData& reference) {
    struct Span {
        QString instrument;
        qint64 first = 0;
        qint64 last = 0;
    };
    std::vector<Span> spans;
    for (const StampedValue& value : sorted) {
        if (value.pollutant != pollutant) continue;
        auto span = std::find_if(spans.begin(), spans.end(), [&value](const Span& known) {
            return known.instrument == value.instrument;
        });
        if (span == spans.end()) {
            spans.push_back({value.instrument, value.stamp_msecs, value.stamp_msecs});
        } else {
            span->last = value.stamp_msecs;
        }
    }
    QStringList used, overlapping;
    std::vector<Span> kept;
    for (const Span& span : spans) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&span](const Span& other) {
            return span.first <= other.last && other.first <= span.last;
        });
        if (overlaps) {
            overlapping << span.instrument;
        } else {
            kept.push_back(span);
            used << span.instrument;
        }
    }
    if (!overlapping.isEmpty()) {
        reference.add_note(
            QT_TRANSLATE_NOOP("ReferenceNotes",
                              "%1 was measured by more than one instrument at once: the values of "
                              "sensors_id %2 are used, those of %3 left out"),
            {pollutant_name(pollutant), used.join(QStringLiteral(", ")),
             overlapping.join(QStringLiteral(", "))});
    }
    return used;
}

struct HourSums {
    double sum = 0;
    qint64 count = 0;
};

}  // namespace

void ReferenceData::add_note(const char* text, std::initializer_list<QString> arguments) {
    QString in_files = QString::fromUtf8(text);
    QString shown = QCoreApplication::translate("ReferenceNotes", text);
    for (const QString& argument : arguments) {
        in_files = in_files.arg(argument);
        shown = shown.arg(argument);
    }
    notes.append(in_files);
    shown_notes.append(shown);
}

QString pollutant_key(Pollutant pollutant) {
    return pollutant == Pollutant::Pm2_5 ? QStringLiteral("pm2_5") : QStringLiteral("pm10");
}

void place_reference_values(std::vector<StampedValue> values, StampMarks marks, qint64 offset_secs,
                            ReferenceData& reference) {
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.stamp_msecs < b.stamp_msecs; });

    std::map<qint64, HourlyMeans> hours;
    const auto hour_at = [&hours](qint64 start) -> HourlyMeans& {
        HourlyMeans& hour = hours[start];
        hour.start_msecs = start;
        return hour;
    };
    for (const Pollutant pollutant : POLLUTANTS) {
        const int index = pollutant_index(pollutant);
        const int column = pollutant_column(REFERENCE_COLUMNS, pollutant);
        const QStringList used = instruments_used(values, pollutant, reference);
        if (used.isEmpty()) continue;
        std::vector<qint64> stamps;
        for (const StampedValue& value : values) {
            if (value.pollutant == pollutant && used.contains(value.instrument)) {
                stamps.push_back(value.stamp_msecs);
            }
        }
        const qint64 interval = nominal_interval(median_step(stamps));
        const bool daily = interval >= DAILY_INTERVAL_MSECS;
        reference.interval_msecs[index] = interval;
        reference.daily[index] = daily;
        const qint64 shift = marks == StampMarks::End ? interval : 0;

        std::map<qint64, HourSums> fine;
        qint64 last_stamp = 0;
        std::optional<qint64> last_period;
        bool first = true;
        for (const StampedValue& value : values) {
            if (value.pollutant != pollutant || !used.contains(value.instrument)) continue;
            if (!first && value.stamp_msecs == last_stamp) {
                ++reference.skipped.duplicates;
                continue;
            }
            first = false;
            last_stamp = value.stamp_msecs;
            const qint64 start = value.stamp_msecs - shift;
            if (interval < MSECS_PER_HOUR) {
                HourSums& sums = fine[standard_period_start(start, MSECS_PER_HOUR, offset_secs)];
                sums.sum += value.value;
                ++sums.count;
                ++reference.values[index];
                continue;
            }
            // An hourly or daily value belongs to the period that holds the middle of its
            // interval, so a station a few minutes off the hour still lands in the right one.
            const qint64 period = daily ? MSECS_PER_DAY : MSECS_PER_HOUR;
            const qint64 key =
                standard_period_start(start + std::min(interval, period) / 2, period, offset_secs);
            if (last_period == key) {
                ++reference.skipped.duplicates;
                continue;
            }
            last_period = key;
            ++reference.values[index];
            if (daily) {
                reference.days[index].push_back({key, value.value});
            } else {
                HourlyMeans& hour = hour_at(key);
                hour.means[column] = value.value;
                hour.coverage[column] = 1.0;
                hour.valid[column] = true;
            }
        }
        for (const auto& [start, sums] : fine) {
            HourlyMeans& hour = hour_at(start);
            hour.means[column] = sums.sum / static_cast<double>(sums.count);
            const qint64 measured = sums.count * interval;
            hour.coverage[column] = hourly_coverage(measured);
            hour.valid[column] = is_valid_hour(measured);
            if (!hour.valid[column]) ++reference.skipped.incomplete_hours;
        }
    }
    reference.hours.clear();
    reference.hours.reserve(hours.size());
    for (auto& [start, hour] : hours) reference.hours.push_back(hour);
}
