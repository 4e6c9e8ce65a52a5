#pragma once

#include <QLabel>
#include <QStringList>

#include "airquality/air_quality_report.h"

// The air-quality summary of the range shown, per pollutant: valid days, the mean of the valid
// days against the annual guideline, exceedance days, the highest daily mean, the latest NowCast
// with its AQI, hourly completeness; then the sensor health findings and the note that the
// values are uncorrected.

// The summary as lines of plain text, a pollutant's heading first.
QStringList air_quality_summary_lines(const AirQualityReport& report);

class AirQualitySummaryView : public QLabel {
    Q_OBJECT
public:
    explicit AirQualitySummaryView(QWidget* parent = nullptr);
    void show_report(const AirQualityReport& report);
};
