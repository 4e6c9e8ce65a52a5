/*
 * Watches the rows of a recording for sizes out of order, values that stay the same, gaps between
 * rows and missing fields, and keeps what it finds as episodes with a start, an end and a row
 * count. Rows go through add(), which extends or closes the open episodes; a gap can be judged
 * once enough spacings have shown the recording's interval, so the first spacings wait in a list.
 * Trackers fed with neighbouring parts are put together by join(), earlier part first. save() and
 * restore() carry the state across runs, and summarise_health() totals episodes over a time
 * window.
 */
#include "airquality/sensor_health.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <limits>

namespace {

bool is_number(const LogRecord& row, int column) {
    return row.kinds[column] == LogFieldKind::Number;
}

// Whether a above b, both being numbers.
bool above(const LogRecord& row, int a, int b) {
    return is_number(row, a) && is_number(row, b) && row.values[a] > row.values[b];
}

// Columns 0 to 2 and 3 to 5 are two sets of PM1.0, PM2.5 and PM10. Neighbours are compared, so a
// set whose middle value is missing is not judged at all.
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

void SensorHealthTracker::add(const LogRecord& row) {
    const qint64 t = row.msecs_since_epoch;
    const bool first_row = !previous_msecs_;
    if (previous_msecs_ && t < *previous_msecs_) {
        close_all();  // a clock set back: what ran on before it says nothing about what follows
        end_run();
    } else if (previous_msecs_) {
        // The spacing is counted before it is judged, so the one that completes
        // SPACINGS_BEFORE_GAPS is already judged by an interval that includes it.
        spacing_.add(*previous_msecs_, t);
        if (!check_spacing(*previous_msecs_, t)) {
            close_all();
            end_run();
        }
    }
    if (!first_msecs_) first_msecs_ = t;
    previous_msecs_ = t;

    if (sizes_out_of_order(row)) {
        extend(HealthFinding::SizeOrder, t);
    } else {
        close(HealthFinding::SizeOrder);
    }
    if (std::any_of(row.kinds.begin(), row.kinds.end(),
                    [](LogFieldKind kind) { return kind == LogFieldKind::Missing; })) {
        extend(HealthFinding::Missing, t);
    } else {
        close(HealthFinding::Missing);
    }

    const bool all_numbers = std::all_of(row.kinds.begin(), row.kinds.end(), [](LogFieldKind kind) {
        return kind == LogFieldKind::Number;
    });
    const bool all_zero =
        std::all_of(row.values.begin(), row.values.end(), [](double value) { return value == 0; });
    // A row with a missing field or with zeros throughout cannot be part of an unchanged run,
    // however often it repeats; it ends the run, and the next full row starts a new one.
    if (!all_numbers || all_zero) {
        close(HealthFinding::Unchanged);
        end_run();
        return;
    }
    if (run_.rows > 0 && row.values == run_.values) {
        ++run_.rows;
        run_.last_msecs = t;
    } else {
        close(HealthFinding::Unchanged);
        run_ = Run{row.values, t, t, 1};
        run_is_leading_ = first_row;
    }
    // leading_run_ follows the run that began with the first row and keeps its last state once
    // another run starts; join() needs it to continue a run from the part before.
    if (run_is_leading_) leading_run_ = run_;
    update_unchanged();
}

// Returns false for a gap, upon which add() ends what was open. While too few spacings are seen it
// puts the spacing aside and returns true, so episodes go on across it. The first call with enough
// spacings judges the waiting ones before its own, which keeps the gaps in time order.
bool SensorHealthTracker::check_spacing(qint64 previous_msecs, qint64 msecs) {
    if (spacing_.seen() < SPACINGS_BEFORE_GAPS) {
        early_spacings_.append({previous_msecs, msecs});
        return true;
    }
    if (!early_spacings_.isEmpty()) resolve_early_spacings();
    if (msecs - previous_msecs <= gap_threshold_msecs(spacing_.interval_msecs())) return true;
    ended_.append({HealthFinding::Gap, previous_msecs, msecs, 0});
    return false;
}

void SensorHealthTracker::resolve_early_spacings() {
    if (early_spacings_.isEmpty()) return;
    const qint64 threshold = gap_threshold_msecs(spacing_.interval_msecs());
    for (const auto& [from, to] : early_spacings_) {
        if (to - from <= threshold) continue;
        ended_.append({HealthFinding::Gap, from, to, 0});
        // The list is cleared below, so the first gap is noted for join(), which must not merge an
        // episode that spans it.
        if (!first_early_gap_msecs_) first_early_gap_msecs_ = from;
    }
    early_spacings_.clear();
}

void SensorHealthTracker::end_run() {
    run_ = Run{};
    run_is_leading_ = false;
}

void SensorHealthTracker::extend(HealthFinding kind, qint64 row_msecs) {
    std::optional<HealthEpisode>& episode = open_[static_cast<int>(kind)];
    if (episode) {
        episode->end_msecs = row_msecs;
        ++episode->rows;
    } else {
        episode = HealthEpisode{kind, row_msecs, row_msecs, 1};
    }
}

void SensorHealthTracker::close_open(HealthFinding kind) {
    std::optional<HealthEpisode>& episode = open_[static_cast<int>(kind)];
    ended_.append(*episode);
    episode.reset();
}

void SensorHealthTracker::close_all() {
    for (int kind = 0; kind < HEALTH_FINDING_COUNT; ++kind) close(static_cast<HealthFinding>(kind));
}

// Removes and returns the episode that began with the first row, open or ended, so that join() can
// merge it into the earlier part's.
std::optional<HealthEpisode> SensorHealthTracker::take_leading(HealthFinding kind) {
    std::optional<HealthEpisode>& open = open_[static_cast<int>(kind)];
    if (open && open->first_msecs == first_msecs_) {
        const HealthEpisode episode = *open;
        open.reset();
        return episode;
    }
    for (qsizetype i = 0; i < ended_.size(); ++i) {
        if (ended_[i].kind == kind && ended_[i].first_msecs == first_msecs_) {
            return ended_.takeAt(i);
        }
    }
    return std::nullopt;
}

// Appends the tracker of the rows right after this one's. Spacings are counted and judged first,
// then episodes and runs cut by the boundary are merged, and last the later part's open state
// becomes this one's. The merging takes pieces out of the later part, hence the copy.
void SensorHealthTracker::join(const SensorHealthTracker& next) {
    if (!next.first_msecs_) return;
    if (!first_msecs_) {
        *this = next;
        return;
    }
    SensorHealthTracker later = next;
    const qint64 last = *previous_msecs_;
    const qint64 first = *later.first_msecs_;
    // The spacings as one tracker would have seen them: this part's, the one between the parts,
    // then the next part's; the next part's first spacings are judged by the joined interval.
    bool continues = first >= last;
    if (continues) {
        spacing_.add(last, first);
        continues = check_spacing(last, first);
    }
    spacing_.merge(later.spacing_);
    // A gap among the next part's first spacings, seen only now, keeps what it lies in apart.
    const qint64 threshold = spacing_.seen() >= SPACINGS_BEFORE_GAPS
                                 ? gap_threshold_msecs(spacing_.interval_msecs())
                                 : std::numeric_limits<qint64>::max();
    // Looks in two places, because the later part may have judged its first spacings already or
    // may still hold them. With too few spacings in both parts together, the huge threshold lets
    // the waiting ones pass.
    const auto gap_within = [&](qint64 from, qint64 to) {
        const std::optional<qint64> judged = later.first_early_gap_msecs_;
        if (judged && *judged >= from && *judged <= to) return true;
        return std::any_of(later.early_spacings_.begin(), later.early_spacings_.end(),
                           [&](const auto& spacing) {
                               return spacing.second - spacing.first > threshold &&
                                      spacing.first >= from && spacing.second <= to;
                           });
    };
    // This and leading_whole have to be worked out before later.early_spacings_ is cleared, since
    // gap_within() reads it.
    const bool leading_run_whole =
        !gap_within(later.leading_run_.first_msecs, later.leading_run_.last_msecs);
    std::array<bool, HEALTH_FINDING_COUNT> leading_whole{};
    for (const HealthEpisode& episode : later.episodes()) {
        if (episode.first_msecs == first) {
            leading_whole[static_cast<int>(episode.kind)] =
                !gap_within(episode.first_msecs, episode.end_msecs);
        }
    }
    early_spacings_.append(later.early_spacings_);
    later.early_spacings_.clear();
    if (spacing_.seen() >= SPACINGS_BEFORE_GAPS) resolve_early_spacings();

    // An episode going on at the end of this part and one starting with the next part's first
    // row are one episode.
    for (const HealthFinding kind : {HealthFinding::SizeOrder, HealthFinding::Missing}) {
        std::optional<HealthEpisode>& mine = open_[static_cast<int>(kind)];
        // Asked before take_leading(), which clears the open episode.
        const bool theirs_open = later.open_[static_cast<int>(kind)] &&
                                 later.open_[static_cast<int>(kind)]->first_msecs == first;
        const std::optional<HealthEpisode> theirs =
            continues && mine && leading_whole[static_cast<int>(kind)] ? later.take_leading(kind)
                                                                       : std::nullopt;
        if (!theirs) {
            close(kind);
            continue;
        }
        // Mine from 1000 to 3000 ms with 3 rows and theirs from 4000 to 5000 with 2 make one from
        // 1000 to 5000 with 5 rows.
        const HealthEpisode joined{kind, mine->first_msecs, theirs->end_msecs,
                                   mine->rows + theirs->rows};
        mine.reset();
        if (theirs_open) {
            later.open_[static_cast<int>(kind)] = joined;
        } else {
            later.ended_.prepend(joined);
        }
    }

    // Likewise a run of unchanged values.
    const bool run_goes_on = continues && leading_run_whole && run_.rows > 0 &&
                             later.leading_run_.rows > 0 &&
                             later.leading_run_.values == run_.values;
    if (run_goes_on) {
        // Both parts' episodes of this run are dropped and worked out anew from the joined run,
        // since two stretches that are each too short can reach UNCHANGED_MSECS together.
        open_[static_cast<int>(HealthFinding::Unchanged)].reset();
        later.take_leading(HealthFinding::Unchanged);
        const Run joined{run_.values, run_.first_msecs, later.leading_run_.last_msecs,
                         run_.rows + later.leading_run_.rows};
        if (run_is_leading_) leading_run_ = joined;
        // If the later part's current run is still its first one, the joined run goes on with
        // further rows; otherwise it ended inside that part and is an episode only if long enough.
        if (later.run_is_leading_) {
            later.run_ = joined;
            later.update_unchanged();
        } else if (joined.last_msecs - joined.first_msecs >= UNCHANGED_MSECS) {
            later.ended_.prepend(
                {HealthFinding::Unchanged, joined.first_msecs, joined.last_msecs, joined.rows});
        }
    } else {
        close(HealthFinding::Unchanged);
    }
    ended_.append(later.ended_);
    // Overwriting loses nothing: the other kinds were closed or merged above, and gaps go straight
    // to ended_ without being open.
    open_ = later.open_;
    previous_msecs_ = later.previous_msecs_;
    // The run leads the joined rows only if it began with this part's first row, crossed the
    // boundary and lasted to the later part's last row.
    const bool still_leading = run_is_leading_ && run_goes_on && later.run_is_leading_;
    run_ = later.run_;
    run_is_leading_ = still_leading;
}

// Ended episodes come first, then gaps among the waiting spacings, then open episodes up to their
// latest row, so the list need not be in time order. Waiting gaps are judged afresh at each call
// and may change as the interval settles.
QList<HealthEpisode> SensorHealthTracker::episodes() const {
    QList<HealthEpisode> all = ended_;
    // Spacings judged once the interval is known: until then by the interval seen so far.
    const qint64 interval = spacing_.interval_msecs();
    for (const auto& [from, to] : early_spacings_) {
        if (interval > 0 && to - from > gap_threshold_msecs(interval)) {
            all.append({HealthFinding::Gap, from, to, 0});
        }
    }
    for (const std::optional<HealthEpisode>& episode : open_) {
        if (episode) all.append(*episode);
    }
    return all;
}

void SensorHealthTracker::forget_before(qint64 msecs) {
    ended_.removeIf([msecs](const HealthEpisode& episode) { return episode.end_msecs < msecs; });
}

namespace {

// Raise this when the layout save() writes changes: restore() refuses other numbers, and
// load_rollup_cache() then gives nullopt.
constexpr quint8 SAVED_FORMAT = 2;

void write_episode(QDataStream& out, const HealthEpisode& episode) {
    out << static_cast<qint32>(episode.kind) << episode.first_msecs << episode.end_msecs
        << episode.rows;
}

HealthEpisode read_episode(QDataStream& in) {
    qint32 kind = 0;
    HealthEpisode episode{};
    in >> kind >> episode.first_msecs >> episode.end_msecs >> episode.rows;
    // A bad kind marks the stream as corrupt, which restore() checks before it accepts anything;
    // the clamp keeps the value a valid index until then.
    if (kind < 0 || kind >= HEALTH_FINDING_COUNT) in.setStatus(QDataStream::ReadCorruptData);
    episode.kind = static_cast<HealthFinding>(std::clamp(kind, 0, HEALTH_FINDING_COUNT - 1));
    return episode;
}

template <typename T>
void write_optional(QDataStream& out, const std::optional<T>& value) {
    out << value.has_value() << value.value_or(T{});
}

template <typename T>
std::optional<T> read_optional(QDataStream& in) {
    bool present = false;
    T value{};
    in >> present >> value;
    return present ? std::optional<T>(value) : std::nullopt;
}

}  // namespace

QByteArray SensorHealthTracker::save() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << SAVED_FORMAT << static_cast<quint32>(spacing_.tally().size());
    for (const auto& [spacing, count] : spacing_.tally()) out << spacing << count;
    out << static_cast<quint32>(ended_.size());
    for (const HealthEpisode& episode : ended_) write_episode(out, episode);
    for (const std::optional<HealthEpisode>& episode : open_) {
        out << episode.has_value();
        if (episode) write_episode(out, *episode);
    }
    out << static_cast<quint32>(early_spacings_.size());
    for (const auto& [from, to] : early_spacings_) out << from << to;
    write_optional(out, first_early_gap_msecs_);
    write_optional(out, first_msecs_);
    write_optional(out, previous_msecs_);
    for (const Run* run : {&run_, &leading_run_}) {
        for (const double value : run->values) out << value;
        out << run->first_msecs << run->last_msecs << run->rows;
    }
    out << run_is_leading_;
    return bytes;
}

// Fills a separate tracker and moves it in at the end, so a refused `saved` leaves this one as it
// was.
bool SensorHealthTracker::restore(QByteArrayView saved) {
    const QByteArray bytes = saved.toByteArray();
    QDataStream in(bytes);
    quint8 format = 0;
    quint32 tally_size = 0;
    in >> format >> tally_size;
    if (format != SAVED_FORMAT || tally_size > 1'000'000) return false;
    std::vector<std::pair<qint64, quint32>> tally(tally_size);
    for (auto& [spacing, count] : tally) in >> spacing >> count;
    quint32 ended = 0;
    in >> ended;
    if (in.status() != QDataStream::Ok || ended > bytes.size()) return false;
    SensorHealthTracker restored;
    restored.spacing_.set_tally(std::move(tally));
    for (quint32 i = 0; i < ended; ++i) restored.ended_.append(read_episode(in));
    for (std::optional<HealthEpisode>& episode : restored.open_) {
        bool present = false;
        in >> present;
        if (present) episode = read_episode(in);
    }
    quint32 early = 0;
    in >> early;
    if (early > SPACINGS_BEFORE_GAPS + 1) return false;
    for (quint32 i = 0; i < early; ++i) {
        qint64 from = 0;
        qint64 to = 0;
        in >> from >> to;
        restored.early_spacings_.append({from, to});
    }
    restored.first_early_gap_msecs_ = read_optional<qint64>(in);
    restored.first_msecs_ = read_optional<qint64>(in);
    restored.previous_msecs_ = read_optional<qint64>(in);
    for (Run* run : {&restored.run_, &restored.leading_run_}) {
        for (double& value : run->values) in >> value;
        in >> run->first_msecs >> run->last_msecs >> run->rows;
    }
    in >> restored.run_is_leading_;
    if (in.status() != QDataStream::Ok || !in.atEnd()) return false;
    *this = std::move(restored);
    return true;
}

// Totals the episodes that touch the window, both ends included. Times are cut to the window but
// rows count whole: an episode from 1000 to 5000 ms with 8 rows, seen from 2000 to 4000, adds 2000
// ms and 8 rows, with 2000 as its first time.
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
