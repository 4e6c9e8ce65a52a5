#include "airquality/series_choice.h"

QString series_set_name(SeriesSet set) {
    return set == SeriesSet::Std ? QStringLiteral("std") : QStringLiteral("atm");
}

std::optional<SeriesSet> series_set_from_name(const QString& name) {
    if (name == QLatin1String("std")) return SeriesSet::Std;
    if (name == QLatin1String("atm")) return SeriesSet::Atm;
    return std::nullopt;
}

QString pollutant_name(Pollutant pollutant) {
    return pollutant == Pollutant::Pm2_5 ? QStringLiteral("PM2.5") : QStringLiteral("PM10");
}
