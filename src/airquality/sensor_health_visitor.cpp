#include "airquality/sensor_health_visitor.h"

void SensorHealthVisitor::join(const RowVisitor& next) {
    // Every part of a recording is visited by the same factory's visitors.
    tracker_.join(static_cast<const SensorHealthVisitor&>(next).tracker_);
}

RowVisitorFactory sensor_health_visitor_factory() {
    return [] { return std::make_unique<SensorHealthVisitor>(); };
}
