#include "support/serial/usb_rig.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>

UsbRig::UsbRig() {
    sim_started = sim.start();
    test = std::make_unique<TestApp>(platform);
}

void UsbRig::list_simulator() {
    platform.ports->set_ports({
        {"ttyS0", "/dev/ttyS0", "ttyS0", ""},
        {"ttyUSB0", sim.device_path(), "CP2102 USB to UART Bridge Controller", "Silicon Labs"},
    });
}

void UsbRig::list_no_bridge() { platform.ports->set_ports({{"ttyS0", "/dev/ttyS0", "ttyS0", ""}}); }

QString UsbRig::connected_message() const {
    return QStringLiteral("Connected via USB Serial (%1)").arg(sim.device_path());
}

QString UsbRig::status_text() { return app().lbl_status->text(); }

QStringList UsbRig::cells() {
    PCMonitorApp& a = app();
    return {a.lbl_std1->text(), a.lbl_std25->text(), a.lbl_std10->text(),
            a.lbl_atm1->text(), a.lbl_atm25->text(), a.lbl_atm10->text()};
}

PMReading UsbRig::reading() {
    std::lock_guard guard(app().app_lock);
    return app().latest_data;
}

bool UsbRig::connected() {
    std::lock_guard guard(app().app_lock);
    return app().is_connected && app().connection_type == QLatin1String("SERIAL");
}

qint64 UsbRig::finish() {
    test.reset();
    return sim.stop();
}

StatusHistory::StatusHistory(PCMonitorApp& app) : app_(app) {
    note();
    // Watches the whole application: closures reach the UI thread as queued calls, whichever
    // object carries them.
    QCoreApplication::instance()->installEventFilter(this);
}

QStringList StatusHistory::texts() {
    note();
    return texts_;
}

void StatusHistory::note() {
    const QString text = app_.lbl_status->text();
    if (texts_.isEmpty() || texts_.last() != text) texts_.append(text);
}

bool StatusHistory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MetaCall) note();
    return QObject::eventFilter(watched, event);
}

PMReading reading_of(const QString& a, const QString& b, const QString& c, const QString& d,
                     const QString& e, const QString& f) {
    return {a, b, c, d, e, f};
}

int open_descriptor_count() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                .size());
}
