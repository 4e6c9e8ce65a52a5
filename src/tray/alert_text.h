#pragma once

#include <QString>

#include "tray/alert_rules.h"

// Where the sensor stands: outdoors, a bad hour comes with EPA's advice on exertion outside.
enum class SensorPlace { Indoors, Outdoors };

// What a notification says.
struct AlertText {
    QString summary;
    QString body;
    bool critical = false;  // the air at Unhealthy or worse
    bool operator==(const AlertText&) const = default;
};

// "14:02" in local time.
QString clock_text(qint64 msecs);
// "41.3 µg/m³"
QString concentration_text(double value);

AlertText alert_text(const Alert& alert, SensorPlace place);
