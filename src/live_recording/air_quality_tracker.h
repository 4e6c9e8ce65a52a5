#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <deque>
#include <map>
#include <optional>

#include "airquality/period_sums.h"
#include "airquality/sensor_health.h"
#include "airquality/series_choice.h"
#include "colocation/correction_profile.h"
#include "live_recording/air_quality_figures.h"
#include "logfile/log_reader.h"

// The air-quality figures of the air_quality topic, kept up to date row by row with a cost that
// does not grow with the history: the rows of the last minute, the sums of the last 25 hours of
// local standard time, the last complete 10 minutes, and the sensor health of the last hours.
class AirQualityTracker {
public:
    // Hours are of local standard time, in the standard offset in force at their time.
    explicit AirQualityTracker(SeriesSet set);

    // Counts a row of a recording written every `interval_msecs` (0 when not yet known: the
    // spacing of the rows counted so far stands in). One that lies before the newest row counted
    // (a file read again, an old recording copied in) is left out: false.
    bool add(const LogRecord& row, qint64 interval_msecs);

    // Counts the rows of the last day as the watcher reads them back: `intervals[i]` is the
    // interval of the recording rows[i] is from.
    void add_history(const QList<LogRecord>& rows, const QList<qint64>& intervals);

    // Whether the newest row begins a minute of row time that no message has covered yet.
    bool message_due() const;
    // The figures of the newest row's minute; marks the minute as covered. Only after a row was
    // counted.
    AirQualityFigures take_figures();
    // The message of those figures, as compact JSON.
    QByteArray take_message(int utc_offset_seconds);

    std::optional<qint64> newest_msecs() const { return newest_msecs_; }
    // Hours (and the minute's means) of the profile's series are corrected with it from the
    // next message on; the message says so and names the reference.
    void set_correction(const std::optional<CorrectionProfile>& profile) { correction_ = profile; }

private:
    SeriesSet set_;
    std::optional<qint64> newest_msecs_;
    std::optional<qint64> covered_minute_;
    std::deque<LogRecord> last_minute_;   // rows of the 60 s up to the newest
    std::map<qint64, PeriodSums> hours_;  // by start, the last 25
    SensorHealthTracker health_;
    std::optional<CorrectionProfile> correction_;
    // The PM2.5 sums of the 10-minute interval being counted, and the last one completed.
    PeriodSums ten_minutes_;
    std::optional<TenMinuteMean> last_ten_minutes_;
};
