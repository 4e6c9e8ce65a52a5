#include "demo_feed.h"

#include <QtMath>

#include "simulated_bluez.h"

DemoFeed::DemoFeed(SimulatedBluez& bluez, QObject* parent) : QObject(parent), bluez_(bluez) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &DemoFeed::send_reading);
    connect(&bluez_, &SimulatedBluez::notifying_changed, this,
            [this](bool notifying) { notifying ? timer_.start() : timer_.stop(); });
}

void DemoFeed::send_reading() {
    // A slow swell so that the readout visibly changes between refreshes.
    const double swell = 1.0 + 0.5 * qSin(step_++ / 5.0);
    const int pm1 = qRound(8 * swell), pm25 = qRound(12 * swell), pm10 = qRound(15 * swell);
    const QString line = QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                             .arg(pm1)
                             .arg(pm25)
                             .arg(pm10)
                             .arg(pm1 + 1)
                             .arg(pm25 + 2)
                             .arg(pm10 + 3);
    bluez_.notify(line.toUtf8());
}
