#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "support/serial/sensor_sim_process.h"
#include "support/test_platform.h"

// One application on test doubles plus a running sensor simulator, whose pseudo-terminal is listed
// as the Silicon Labs bridge behind a built-in port that never matches.
struct UsbRig {
    UsbRig();

    PCMonitorApp& app() { return *test->app; }
    void list_simulator();
    void list_no_bridge();

    QString connected_message() const;
    QString status_text();
    QStringList cells();
    PMReading reading();
    bool connected();

    // Destroys the application (which ends its links) and then the simulator; returns the bytes
    // the program sent to the simulator over the whole test.
    qint64 finish();

    TestPlatform platform;
    SensorSimProcess sim;
    bool sim_started = false;
    std::unique_ptr<TestApp> test;
};

// Every text lbl_status has shown, in order: checked before each queued call runs, and each posted
// closure is a queued call of its own, so a message that is soon replaced is still seen.
class StatusHistory : public QObject {
public:
    explicit StatusHistory(PCMonitorApp& app);
    QStringList texts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void note();
    PCMonitorApp& app_;
    QStringList texts_;
};

PMReading reading_of(const QString& a, const QString& b, const QString& c, const QString& d,
                     const QString& e, const QString& f);

// Open file descriptors of this process.
int open_descriptor_count();
