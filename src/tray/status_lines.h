#pragma once

#include <QStringList>

#include "tray/live_alerts.h"

// What the tooltip and the menu's first lines say: the NowCast with its AQI and category, the
// newest row's time and values, whether the figures are corrected, and what is wrong.
struct StatusFacts {
    bool folder_missing = false;
    QString folder;
    int skipped_rows = 0;
};

QStringList status_lines(const LiveAlerts& live, const StatusFacts& facts);
