#include "airquality/sensor_health.h"

#include <algorithm>

namespace {

bool is_number(const LogRecord& row, int column) {
    return row.kinds[column] == LogFieldKind::Number;
}

// Whether a above b, both being numbers.
bool above(const LogRecord& row, int a, int b) {
    return is_number(row, a) && is_number(row, b) && row.values[a] > row.values[b];
}

bool sizes_out_of_order(const LogRecord& row) {
    for (const int pm1_0 : {0, 3}) {
        if (above(row, pm1_0, pm1_0 + 1) || above(row, pm1_0 + 1, pm1_0 + 2)) return true;
    }
    return false;
}

}  // namespace

QString health_finding_name(HealthFinding kind) {
    switch (kind) {
        case HealthFinding::SizeOrder:
            return QStringLiteral("PM1.0 > PM2.5 or PM2.5 > PM10");
        case HealthFinding::Unchanged:
            return QStringLiteral("values unchanged for 10 min or more");
        case HealthFinding::Gap:
            return QStringLiteral("gaps between rows");
        case HealthFinding::Missing:
            return QStringLiteral("rows with \"-\"");
    }
    return {};
}

QString health_finding_key(HealthFinding kind) {
    switch (kind) {
        case HealthFinding::SizeOrder:
            return QStringLiteral("size_order");
        case HealthFinding::Unchanged:
            return QStringLiteral("unchanged");
        case HealthFinding::Gap:
            return QStringLiteral("gap");
        case HealthFinding::Missing:
            return QStringLiteral("missing");
    }
    return {};
}

qint64 gap_threshold_msecs(qint64 interval_msecs) {
    if (interval_msecs <= 0) return 0;
    return std::max(3 * interval_msecs, interval_msecs + 2000);
}

void SensorHealthTracker::add(const LogRecord& row) {
    const qint64 t = row.msecs_since_epoch;
    if (previous_msecs_ && t < *previous_msecs_) {
        close_all();  // a clock set back: what ran on before it says nothing about what follows
        run_rows_ = 0;
    } else if (previous_msecs_) {
        spacing_.add_gap(t - *previous_msecs_);
    }
    const qint64 interval = spacing_.median_msecs();
    const qint64 threshold = gap_threshold_msecs(interval);
    if (previous_msecs_ && threshold > 0 && t - *previous_msecs_ > threshold) {
        close_all();
        run_rows_ = 0;
        ended_.append({HealthFinding::Gap, *previous_msecs_, t, 0});
    }
    previous_msecs_ = t;

    if (sizes_out_of_order(row)) {
        extend(HealthFinding::SizeOrder, t, interval);
    } else {
        close(HealthFinding::SizeOrder);
    }
    const bool all_numbers = std::all_of(row.kinds.begin(), row.kinds.end(), [](LogFieldKind kind) {
        return kind == LogFieldKind::Number;
    });
    if (std::any_of(row.kinds.begin(), row.kinds.end(),
                    [](LogFieldKind kind) { return kind == LogFieldKind::Missing; })) {
        extend(HealthFinding::Missing, t, interval);
    } else {
        close(HealthFinding::Missing);
    }

    const bool all_zero =
        std::all_of(row.values.begin(), row.values.end(), [](double value) { return value == 0; });
    if (!all_numbers || all_zero) {
        run_rows_ = 0;
        close(HealthFinding::Unchanged);
        return;
    }
    if (run_rows_ > 0 && row.values == run_values_) {
        ++run_rows_;
    } else {
        close(HealthFinding::Unchanged);
        run_values_ = row.values;
        run_first_msecs_ = t;
        run_rows_ = 1;
    }
    if (t - run_first_msecs_ >= UNCHANGED_MSECS) {
        open_[static_cast<int>(HealthFinding::Unchanged)] =
            HealthEpisode{HealthFinding::Unchanged, run_first_msecs_, t + interval, run_rows_};
    }
}

void SensorHealthTracker::extend(HealthFinding kind, qint64 row_msecs, qint64 interval_msecs) {
    std::optional<HealthEpisode>& episode = open_[static_cast<int>(kind)];
    if (episode) {
        episode->end_msecs = row_msecs + interval_msecs;
        ++episode->rows;
    } else {
        episode = HealthEpisode{kind, row_msecs, row_msecs + interval_msecs, 1};
    }
}

void SensorHealthTracker::close(HealthFinding kind) {
    std::optional<HealthEpisode>& episode = open_[static_cast<int>(kind)];
    if (!episode) return;
    ended_.append(*episode);
    episode.reset();
}

void SensorHealthTracker::close_all() {
    for (int kind = 0; kind < HEALTH_FINDING_COUNT; ++kind) close(static_cast<HealthFinding>(kind));
}

QList<HealthEpisode> SensorHealthTracker::episodes() const {
    QList<HealthEpisode> all = ended_;
    for (const std::optional<HealthEpisode>& episode : open_) {
        if (episode) all.append(*episode);
    }
    return all;
}

void SensorHealthTracker::forget_before(qint64 msecs) {
    ended_.removeIf([msecs](const HealthEpisode& episode) { return episode.end_msecs < msecs; });
}

std::array<HealthSummary, HEALTH_FINDING_COUNT> summarise_health(
    std::span<const HealthEpisode> episodes, qint64 from_msecs, qint64 to_msecs) {
    std::array<HealthSummary, HEALTH_FINDING_COUNT> summaries{};
    for (const HealthEpisode& episode : episodes) {
        if (episode.end_msecs < from_msecs || episode.first_msecs > to_msecs) continue;
        HealthSummary& summary = summaries[static_cast<int>(episode.kind)];
        const qint64 first = std::max(episode.first_msecs, from_msecs);
        ++summary.episodes;
        summary.rows += episode.rows;
        summary.total_msecs += std::min(episode.end_msecs, to_msecs) - first;
        if (!summary.first_msecs || first < *summary.first_msecs) summary.first_msecs = first;
    }
    return summaries;
}
