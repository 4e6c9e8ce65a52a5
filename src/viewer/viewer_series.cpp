#include "viewer/viewer_series.h"

// The monitor shows STD values in #97E0A0 and ATM values in #067FEE; the other members of each
// family are its divider green, a yellow green and a paler and a deeper blue. No colour is a
// darker shade of another, so lines that cross stay apart.
const std::array<SeriesInfo, SERIES_COUNT>& series_table() {
    static const std::array<SeriesInfo, SERIES_COUNT> table{{
        {0, SeriesGroup::Std, QStringLiteral("STD PM1.0"), QStringLiteral("STD_PM1.0"),
         QColor(0x97, 0xE0, 0xA0)},
        {1, SeriesGroup::Std, QStringLiteral("STD PM2.5"), QStringLiteral("STD_PM2.5"),
         QColor(0x18, 0xC3, 0x30)},
        {2, SeriesGroup::Std, QStringLiteral("STD PM10"), QStringLiteral("STD_PM10"),
         QColor(0x9A, 0xCD, 0x32)},
        {3, SeriesGroup::Atm, QStringLiteral("ATM PM1.0"), QStringLiteral("ATM_PM1.0"),
         QColor(0x8E, 0xC9, 0xFF)},
        {4, SeriesGroup::Atm, QStringLiteral("ATM PM2.5"), QStringLiteral("ATM_PM2.5"),
         QColor(0x06, 0x7F, 0xEE)},
        {5, SeriesGroup::Atm, QStringLiteral("ATM PM10"), QStringLiteral("ATM_PM10"),
         QColor(0x2E, 0x4C, 0xD6)},
    }};
    return table;
}
