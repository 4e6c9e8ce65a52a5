#pragma once

#include <QDateTime>

#include "logfile/pm_reading.h"

// What the disk-full child records, so the test can tell the exact bytes the file must hold.
namespace disk_full_scenario {
inline const QDateTime START(QDate(2026, 1, 31), QTime(14, 25, 30));
inline const PMReading READING{"12", "20", "25", "11", "19", "24"};
}  // namespace disk_full_scenario
