#pragma once

// Every figure of this library comes from the sensor's raw values, with no correction for
// humidity or particle type; wherever figures are shown or exported, they carry these words.
inline constexpr char UNCORRECTED_NOTE[] = "uncorrected sensor values, indicative";
