#pragma once

#include <QString>

// A number as the window shows it: rounded by the one rule of printed_number.h, written in the
// user's language ("21.9", "21,9"). Files keep printed()'s fixed form.
QString shown_number(double value, int decimals);
