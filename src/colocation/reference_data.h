#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

#include "airquality/hourly_means.h"
#include "airquality/series_choice.h"

// What a reference file gave, ready to be paired with the sensor: its hourly means in the same
// shape as the sensor's (the ATM columns hold the reference's PM2.5 and PM10), or, for data that
// comes only as daily values, those days.

constexpr SeriesSet REFERENCE_COLUMNS = SeriesSet::Atm;
constexpr std::array<Pollutant, 2> POLLUTANTS{Pollutant::Pm2_5, Pollutant::Pm10};
constexpr int pollutant_index(Pollutant pollutant) { return pollutant == Pollutant::Pm2_5 ? 0 : 1; }

// "pm2_5" or "pm10", as the exports and the profile name them.
QString pollutant_key(Pollutant pollutant);

struct TimedValue {
    qint64 start_msecs = 0;
    double value = 0;
};

// What was left out of a reference file, and why.
struct ReferenceSkips {
    qint64 flagged = 0;           // non-numeric values (flags such as "NaN", "<LOD", "invalid")
    qint64 below_minimum = 0;     // values below the lowest kept (ReferenceOptions::minimum)
    qint64 sentinels = 0;         // codes for a missing value (-999 and the like)
    qint64 duplicates = 0;        // a second value for a time (or an hour) already given
    qint64 bad_rows = 0;          // rows whose time could not be read, or too short
    qint64 incomplete_hours = 0;  // hours of finer values with less than 75 % of them
};

enum class ReferenceKind { OpenAq, Csv, Logs };

struct ReferenceData {
    QString name;  // the station (OpenAQ's location) or the file or folder name
    ReferenceKind kind = ReferenceKind::Csv;
    // By pollutant: the nominal interval of its values (0 without values), and whether they
    // are daily values, which allow only the 24-hour comparison.
    std::array<qint64, 2> interval_msecs{};
    std::array<bool, 2> daily{};
    std::vector<HourlyMeans> hours;  // sorted; a value in the ATM columns where the file has one
    std::array<std::vector<TimedValue>, 2> days;  // the daily values of daily pollutants
    std::array<qint64, 2> values{};               // values read per pollutant
    ReferenceSkips skipped;
    // What a reader should know about how the file was read: in English as files keep it, and
    // the same notes in the user's language for the window and the command line.
    QStringList notes;
    QStringList shown_notes;

    bool has(Pollutant pollutant) const { return values[pollutant_index(pollutant)] > 0; }
    // Adds a note from its English text, marked with QT_TRANSLATE_NOOP("ReferenceNotes", ...),
    // and the arguments for its %1, %2, ...
    void add_note(const char* text, std::initializer_list<QString> arguments);
};

// A value of a reference file: when it was measured (start or end of its interval, as the file
// says), for which pollutant, and from which of the station's instruments (OpenAQ's sensors_id;
// empty where the file does not say).
struct StampedValue {
    qint64 stamp_msecs = 0;
    Pollutant pollutant = Pollutant::Pm2_5;
    double value = 0;
    QString instrument;
};

enum class StampMarks { Start, End };

// Turns the values of a file into hourly means (finer values with the sensor's 75 % rule; hourly
// values as they are) or daily values. Each pollutant's interval is its own: the usual step
// between its stamps, as a nominal interval (a minute to a day), so gaps do not lengthen it; an
// end stamp is moved back by it. Where two instruments measured a pollutant at once, the first
// one's values are used and a note says so; one replacing another continues its series. Exact
// duplicates and second values for an hour or a day are skipped and counted into `skipped`. Hours
// and days are those of local standard time
// (`offset_secs`), as the sensor's are.
void place_reference_values(std::vector<StampedValue> values, StampMarks marks, qint64 offset_secs,
                            ReferenceData& reference);
