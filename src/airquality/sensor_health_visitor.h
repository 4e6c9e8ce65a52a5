#pragma once

#include "airquality/sensor_health.h"
#include "logfile/recording_scan.h"

// Sensor health found while a recording's rollups are built, so the rows are read once and the
// findings are cached with the rollups.
class SensorHealthVisitor : public RowVisitor {
public:
    void visit(const LogRecord& row) override { tracker_.add(row); }
    void join(const RowVisitor& next) override;
    QByteArray save() const override { return tracker_.save(); }
    bool restore(QByteArrayView saved) override { return tracker_.restore(saved); }

    const SensorHealthTracker& tracker() const { return tracker_; }

private:
    SensorHealthTracker tracker_;
};

// Makes the visitors of every part of a recording.
RowVisitorFactory sensor_health_visitor_factory();
