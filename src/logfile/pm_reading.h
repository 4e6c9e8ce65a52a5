#pragma once

#include <QString>
#include <array>

// One measurement as the device sent it: PM1.0, PM2.5, PM10 of the STD series, then the same of
// the ATM series. Values stay text; the program never converts or checks them.
using PMReading = std::array<QString, 6>;

inline PMReading placeholder_reading() {
    return {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
            QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
}
