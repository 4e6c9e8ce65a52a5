#include "viewer/aqi_category_text.h"

#include <QCoreApplication>

namespace {

// The texts' context for translators.
class AqiCategoryText {
    Q_DECLARE_TR_FUNCTIONS(AqiCategoryText)
};

}  // namespace

QString aqi_category_abbreviation(AqiCategory category) {
    switch (category) {
        case AqiCategory::Good:
            return AqiCategoryText::tr("Good", "short form of the AQI category");
        case AqiCategory::Moderate:
            return AqiCategoryText::tr("Mod", "short form of Moderate");
        case AqiCategory::UnhealthyForSensitiveGroups:
            return AqiCategoryText::tr("USG", "short form of Unhealthy for Sensitive Groups");
        case AqiCategory::Unhealthy:
            return AqiCategoryText::tr("Unh", "short form of Unhealthy");
        case AqiCategory::VeryUnhealthy:
            return AqiCategoryText::tr("V Unh", "short form of Very Unhealthy");
        case AqiCategory::Hazardous:
            return AqiCategoryText::tr("Haz", "short form of Hazardous");
    }
    return {};
}

QString aqi_category_fitting(AqiCategory category, const QFontMetricsF& metrics, double width) {
    const QString label = aqi_category_text(category);
    return metrics.horizontalAdvance(label) <= width ? label : aqi_category_abbreviation(category);
}
