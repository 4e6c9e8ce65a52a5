#include "support/test_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

QDateTime FixedClock::now() const {
    std::lock_guard guard(mutex_);
    return pinned_.isValid() ? pinned_ : QDateTime::currentDateTime();
}

void FixedClock::pin(const QDateTime& instant) {
    std::lock_guard guard(mutex_);
    pinned_ = instant;
}

void CapturedOutput::print_line(const QString& line) {
    std::lock_guard guard(mutex_);
    lines_.append(line);
}

QStringList CapturedOutput::lines() const {
    std::lock_guard guard(mutex_);
    return lines_;
}

QList<SerialPortRecord> FixedPortList::list_ports() {
    std::lock_guard guard(mutex_);
    return ports_;
}

void FixedPortList::set_ports(QList<SerialPortRecord> ports) {
    std::lock_guard guard(mutex_);
    ports_ = std::move(ports);
}

TestPlatform::TestPlatform()
    : home(std::make_shared<FixedHomeDirectory>(home_dir.path())),
      program_location(std::make_shared<FixedProgramLocation>(program_dir.path())) {
    QDir(home_dir.path()).mkdir(QStringLiteral("Desktop"));
}

PlatformServices TestPlatform::services() const {
    PlatformServices services;
    services.clock = clock;
    services.home = home;
    services.out = out;
    services.serial_ports = ports;
    services.program_location = program_location;
    services.process = process;
    return services;
}

TestApp::TestApp(const TestPlatform& platform) : window(new MainWindow) {
    app = std::make_unique<PCMonitorApp>(window, platform.services());
}

TestApp::~TestApp() {
    app.reset();
    delete window;
}

LinkTicket bring_up_link(PCMonitorApp& app, const PMReading& reading) {
    std::uint64_t id = 0;
    {
        std::lock_guard guard(app.app_lock);
        app.is_connected = true;
        app.connection_type = QStringLiteral("SERIAL");
        app.latest_data = reading;
        id = app.link_id;
    }
    return LinkTicket(app, id);
}

void drain_posted(PCMonitorApp& app) {
    // A marker posted now runs after everything posted before it.
    bool reached = false;
    app.post_to_ui([&reached] { reached = true; });
    while (!reached) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
