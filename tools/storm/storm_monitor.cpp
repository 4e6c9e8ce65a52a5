// The monitor as its entry point builds it (the same window, application object and shutdown,
// real platform services), with one service swapped: the serial port list names the sensor
// simulator's pseudo-terminal as a Silicon Labs bridge, which the system never lists. The storm
// and soak drivers run it on Xvfb and close it through the window manager's close request.
//
//   quellaris-storm-monitor
//
// Commands on standard input, one per line, each answered on standard output by one line that
// starts with '@' (the program's own output may come in between):
//   port PATH                    the simulator's device, listed from now on
//   usb | ble | record | up | down   a click on that button (a disabled button ignores it)
//   up N                         N clicks on the right arrow
//   watch                        starts the watcher below (it costs CPU: not for the soak)
//   state                        @state link=SERIAL|BLE|- connected=0|1 recording=0|1
//                                interval=N file=PATH status=TEXT
// A watcher checks, under the program's lock, that the reading shown comes from the current link:
// USB readings of the storms start with a digit, BLE ones with 'b'. Any mismatch is printed on
// standard error as one "violation: ..." line.
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/monitor_window.h"
#include "app/pc_monitor_app.h"

namespace {

class SimulatorPortList final : public SerialPortLister {
public:
    QList<SerialPortRecord> list_ports() override {
        std::lock_guard guard(mutex_);
        if (path_.isEmpty()) return {};
        return {{QStringLiteral("ttySIM0"), path_, QStringLiteral("CP2102 USB to UART Bridge"),
                 QStringLiteral("Silicon Labs")}};
    }
    void set_path(const QString& path) {
        std::lock_guard guard(mutex_);
        path_ = path;
    }

private:
    std::mutex mutex_;
    QString path_;
};

void answer(const QString& line) {
    const QByteArray bytes = (QLatin1Char('@') + line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Which link a reading came from, by the storms' convention; empty for the placeholder.
QString source_of(const PMReading& reading) {
    if (reading == placeholder_reading()) return {};
    return reading[0].startsWith(QLatin1Char('b')) ? QStringLiteral("BLE")
                                                   : QStringLiteral("SERIAL");
}

void watch_readings(PCMonitorApp& monitor) {
    QString last_report;
    for (;;) {
        QString problem;
        {
            std::lock_guard guard(monitor.app_lock);
            const QString source = source_of(monitor.latest_data);
            if (!source.isEmpty() && (!monitor.is_connected || source != monitor.connection_type)) {
                problem = QStringLiteral("reading %1 from %2 while link=%3 connected=%4")
                              .arg(monitor.latest_data[0], source,
                                   monitor.connection_type.isEmpty() ? QStringLiteral("-")
                                                                     : monitor.connection_type)
                              .arg(monitor.is_connected ? 1 : 0);
            }
        }
        if (!problem.isEmpty() && problem != last_report) {
            std::fprintf(stderr, "violation: %s\n", qPrintable(problem));
            std::fflush(stderr);
        }
        last_report = problem;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    PlatformServices services = PlatformServices::real();
    auto ports = std::make_shared<SimulatorPortList>();
    services.serial_ports = ports;
    PCMonitorApp* monitor = open_monitor_window(services);

    QWidget* root = monitor->root;
    auto* down = root->findChild<QPushButton*>(QStringLiteral("btn_interval_down"));
    auto* up = root->findChild<QPushButton*>(QStringLiteral("btn_interval_up"));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);  // the driver is gone; the window stays until closed
            return;
        }
        pending.append(buffer, got);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            if (command == QLatin1String("watch")) {
                // Lives as long as the process, which ends through the shutdown.
                std::thread(watch_readings, std::ref(*monitor)).detach();
            } else if (command == QLatin1String("port")) {
                ports->set_path(line.section(QLatin1Char(' '), 1));
            } else if (command == QLatin1String("usb")) {
                monitor->btn_usb_connect->click();
            } else if (command == QLatin1String("ble")) {
                monitor->btn_ble_connect->click();
            } else if (command == QLatin1String("record")) {
                monitor->btn_record->click();
            } else if (command == QLatin1String("up")) {
                const int times = std::max(1, line.section(QLatin1Char(' '), 1).toInt());
                for (int i = 0; i < times; ++i) up->click();
            } else if (command == QLatin1String("down")) {
                down->click();
            } else if (command == QLatin1String("state")) {
                std::lock_guard guard(monitor->app_lock);
                answer(QStringLiteral("state link=%1 connected=%2 recording=%3 interval=%4 "
                                      "file=%5 status=%6")
                           .arg(monitor->connection_type.isEmpty() ? QStringLiteral("-")
                                                                   : monitor->connection_type)
                           .arg(monitor->is_connected ? 1 : 0)
                           .arg(monitor->is_recording ? 1 : 0)
                           .arg(monitor->record_interval)
                           .arg(monitor->current_log_filename.isEmpty()
                                    ? QStringLiteral("-")
                                    : monitor->current_log_filename,
                                monitor->lbl_status->text()));
                continue;
            } else {
                answer(QStringLiteral("error unknown command"));
                continue;
            }
            answer(QStringLiteral("ok"));
        }
    });

    application.exec();
    monitor->on_close_event();
    return 0;
}
