#pragma once

// Every figure of this library comes from the sensor's raw values, with no correction for
// humidity or particle type; wherever figures are shown or exported, they carry these words.
inline constexpr char UNCORRECTED_NOTE[] = "uncorrected sensor values, indicative";

#include <QString>
// The words as text. Where a correction profile was applied, its label stands in their place.
inline QString uncorrected_note() { return QString::fromUtf8(UNCORRECTED_NOTE); }
