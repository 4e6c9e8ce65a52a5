#pragma once

#include <QObject>
#include <QTimer>

class SimulatedBluez;

// Stand-alone mode for demonstrations: while notifications are enabled, the
// sensor sends one plausible reading a second.
class DemoFeed : public QObject {
    Q_OBJECT
public:
    explicit DemoFeed(SimulatedBluez& bluez, QObject* parent = nullptr);

private:
    void send_reading();

    SimulatedBluez& bluez_;
    QTimer timer_;
    int step_ = 0;
};
