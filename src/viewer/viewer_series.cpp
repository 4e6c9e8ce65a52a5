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

QPen series_pen(const SeriesInfo& series, double width, int lane) {
    QPen pen(series.colour, width);
    const int member = series.column % 3;  // PM1.0, PM2.5, PM10
    if (lane == 0) {
        pen.setStyle(member == 0 ? Qt::DotLine : member == 1 ? Qt::SolidLine : Qt::DashLine);
    } else if (member == 2) {
        pen.setDashPattern({7, 2, 1, 2, 1, 2, 1, 2});  // a dash and three dots
    } else {
        pen.setStyle(member == 0 ? Qt::DashDotDotLine : Qt::DashDotLine);
    }
    // Square caps would fill the gaps between the dots of a thin line.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}
