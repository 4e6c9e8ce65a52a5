#include "viewer/viewer_series.h"

#include <limits>

namespace {
// The monitor shows STD values in #97E0A0 and ATM values in #067FEE; the other members of each
// family are its divider green, a yellow green and a paler and a deeper blue. No colour is a
// darker shade of another, so lines that cross stay apart.
constexpr double NO_LIMIT = std::numeric_limits<double>::quiet_NaN();
}  // namespace

const std::array<SeriesInfo, SERIES_COUNT>& series_table() {
    static const std::array<SeriesInfo, SERIES_COUNT> table{{
        {0, SeriesGroup::Std, QStringLiteral("STD PM1.0"), QStringLiteral("STD_PM1.0"),
         QColor(0x97, 0xE0, 0xA0), NO_LIMIT},
        {1, SeriesGroup::Std, QStringLiteral("STD PM2.5"), QStringLiteral("STD_PM2.5"),
         QColor(0x18, 0xC3, 0x30), WHO_PM25_LIMIT},
        {2, SeriesGroup::Std, QStringLiteral("STD PM10"), QStringLiteral("STD_PM10"),
         QColor(0x9A, 0xCD, 0x32), WHO_PM10_LIMIT},
        {3, SeriesGroup::Atm, QStringLiteral("ATM PM1.0"), QStringLiteral("ATM_PM1.0"),
         QColor(0x8E, 0xC9, 0xFF), NO_LIMIT},
        {4, SeriesGroup::Atm, QStringLiteral("ATM PM2.5"), QStringLiteral("ATM_PM2.5"),
         QColor(0x06, 0x7F, 0xEE), WHO_PM25_LIMIT},
        {5, SeriesGroup::Atm, QStringLiteral("ATM PM10"), QStringLiteral("ATM_PM10"),
         QColor(0x2E, 0x4C, 0xD6), WHO_PM10_LIMIT},
    }};
    return table;
}

const std::array<GuidelineLine, 2>& guideline_lines() {
    static const std::array<GuidelineLine, 2> lines{{
        {WHO_PM25_LIMIT, QStringLiteral("WHO 24-h PM2.5: 15 µg/m³"), QColor(0xFF, 0xB0, 0x20)},
        {WHO_PM10_LIMIT, QStringLiteral("WHO 24-h PM10: 45 µg/m³"), QColor(0xFF, 0x3B, 0x30)},
    }};
    return lines;
}

const std::array<EpaBand, 6>& epa_bands() {
    constexpr int alpha = 34;
    static const std::array<EpaBand, 6> bands{{
        {9.0, QStringLiteral("Good"), QColor(0x00, 0xE4, 0x00, alpha)},
        {35.4, QStringLiteral("Moderate"), QColor(0xFF, 0xFF, 0x00, alpha)},
        {55.4, QStringLiteral("Unhealthy for sensitive groups"), QColor(0xFF, 0x7E, 0x00, alpha)},
        {125.4, QStringLiteral("Unhealthy"), QColor(0xFF, 0x00, 0x00, alpha)},
        {225.4, QStringLiteral("Very unhealthy"), QColor(0x8F, 0x3F, 0x97, alpha)},
        {std::numeric_limits<double>::infinity(), QStringLiteral("Hazardous"),
         QColor(0x7E, 0x00, 0x23, alpha + 10)},
    }};
    return bands;
}
