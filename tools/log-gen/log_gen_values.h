#pragma once

#include <QtGlobal>

#include "logfile/pm_reading.h"

// Plausible values for row `index` (from 1) at `secs_of_day` local seconds: a daily swing with
// noise, PM1.0 below PM2.5 below PM10, the ATM series at or below STD. The same arguments always
// give the same values.
PMReading generated_reading(qint64 index, int secs_of_day);
