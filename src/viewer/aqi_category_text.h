#pragma once

#include <QFontMetricsF>
#include <QString>

#include "airquality/aqi.h"
#include "airquality/shown_text.h"

// An AQI category as the window writes it: its name in the user's language (aqi_category_text),
// or, where that does not fit, a short form ("USG"). Files keep the English names of
// aqi_category_name.

// "Good", "Mod", "USG", "Unh", "V Unh", "Haz", translated.
QString aqi_category_abbreviation(AqiCategory category);
// The label when it is at most `width` wide in `metrics`, else the abbreviation.
QString aqi_category_fitting(AqiCategory category, const QFontMetricsF& metrics, double width);
