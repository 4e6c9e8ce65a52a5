#include "tray/alert_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include "airquality/shown_text.h"

namespace {

// The translation context of these texts.
struct Alerts {
    Q_DECLARE_TR_FUNCTIONS(Alerts)
};

// EPA's cautionary statements for PM2.5 by category (AQI technical assistance document, 2024),
// for a person outdoors.
QString outdoor_advice(AqiCategory category) {
    switch (category) {
        case AqiCategory::Good:
            return {};
        case AqiCategory::Moderate:
            return Alerts::tr(
                "Unusually sensitive people should consider reducing prolonged or heavy "
                "exertion outdoors.");
        case AqiCategory::UnhealthyForSensitiveGroups:
            return Alerts::tr(
                "People with heart or lung disease, older adults, children and teenagers "
                "should reduce prolonged or heavy exertion outdoors.");
        case AqiCategory::Unhealthy:
            return Alerts::tr(
                "Sensitive groups should avoid prolonged or heavy exertion outdoors; "
                "everyone else should reduce it.");
        case AqiCategory::VeryUnhealthy:
            return Alerts::tr(
                "Sensitive groups should avoid all physical activity outdoors; everyone "
                "else should avoid prolonged or heavy exertion.");
        case AqiCategory::Hazardous:
            return Alerts::tr(
                "Everyone should avoid all physical activity outdoors; sensitive groups "
                "should stay indoors and keep activity levels low.");
    }
    return {};
}

QString finding_text(HealthFinding finding) {
    switch (finding) {
        case HealthFinding::SizeOrder:
            return Alerts::tr("Sensor problem: PM1.0 reads above PM2.5, or PM2.5 above PM10.");
        case HealthFinding::Unchanged:
            return Alerts::tr(
                "Sensor problem: the values have not changed for 10 minutes or more.");
        case HealthFinding::Missing:
            return Alerts::tr("Sensor problem: rows come without values.");
        case HealthFinding::Gap:
            return Alerts::tr("Sensor problem: rows are missing.");
    }
    return {};
}

QString nowcast_text(const Alert& alert) {
    const QString value =
        alert.nowcast_pm2_5 ? concentration_text(*alert.nowcast_pm2_5) : QString();
    const QString aqi = alert.aqi ? QString::number(*alert.aqi) : Alerts::tr("beyond the index");
    return Alerts::tr("PM2.5 NowCast %1 (AQI %2)").arg(value, aqi);
}

}  // namespace

QString clock_text(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("HH:mm"));
}

QString concentration_text(double value) {
    return Alerts::tr("%1 µg/m³").arg(QLocale().toString(value, 'f', 1));
}

AlertText alert_text(const Alert& alert, SensorPlace place) {
    AlertText text;
    switch (alert.kind) {
        case AlertKind::AirBad: {
            text.summary = Alerts::tr("Air quality: %1").arg(aqi_category_text(alert.category));
            text.body =
                Alerts::tr("%1 since %2.").arg(nowcast_text(alert), clock_text(alert.from_msecs));
            const QString advice =
                place == SensorPlace::Outdoors ? outdoor_advice(alert.category) : QString();
            if (!advice.isEmpty()) text.body += u'\n' + advice;
            text.critical = alert.category >= AqiCategory::Unhealthy;
            break;
        }
        case AlertKind::AirBetter:
            text.summary =
                Alerts::tr("Air quality: %1 again").arg(aqi_category_text(alert.category));
            text.body = Alerts::tr("%1. The air was bad from %2 to %3.")
                            .arg(nowcast_text(alert), clock_text(alert.from_msecs),
                                 clock_text(alert.to_msecs));
            break;
        case AlertKind::ShortPeak:
            text.summary =
                Alerts::tr("Short peak: PM2.5 %1").arg(concentration_text(alert.peak_pm2_5));
            text.body =
                Alerts::tr("10-minute mean, %1–%2. An hourly NowCast smooths such peaks away.")
                    .arg(clock_text(alert.from_msecs), clock_text(alert.to_msecs));
            break;
        case AlertKind::RecordingStopped:
            text.summary = Alerts::tr("Recording stopped at %1").arg(clock_text(alert.from_msecs));
            text.body = Alerts::tr("Is the sensor connected and the monitor running?");
            break;
        case AlertKind::RecordingAgain:
            text.summary = Alerts::tr("Recording again since %1").arg(clock_text(alert.from_msecs));
            text.body = Alerts::tr("New rows are coming in.");
            break;
        case AlertKind::SensorProblem:
            text.summary = finding_text(alert.finding);
            text.body =
                Alerts::tr("Since %1. The figures may be wrong until the sensor is checked.")
                    .arg(clock_text(alert.from_msecs));
            break;
    }
    return text;
}
