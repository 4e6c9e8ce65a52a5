#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <deque>
#include <map>
#include <optional>

#include "airquality/period_sums.h"
#include "airquality/sensor_health.h"
#include "airquality/series_choice.h"
#include "colocation/correction_profile.h"
#include "logfile/log_reader.h"

// The air-quality figures of the air_quality topic, kept up to date row by row with a cost that
// does not grow with the history: the rows of the last minute, the sums of the last 25 hours of
// local standard time, and the sensor health of the last hours.
class AirQualityTracker {
public:
    // Hours are of local standard time, in the standard offset in force at their time.
    explicit AirQualityTracker(SeriesSet set);

    // Counts a row of a recording written every `interval_msecs` (0 when not yet known: the
    // spacing of the rows counted so far stands in). One that lies before the newest row counted
    // (a file read again, an old recording copied in) is left out: false.
    bool add(const LogRecord& row, qint64 interval_msecs);

    // Whether the newest row begins a minute of row time that no message has covered yet.
    bool message_due() const;
    // The message for the newest row, as compact JSON; marks its minute as covered. Only after a
    // row was counted.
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
};
