#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>

#include "app/main_window.h"
#include "app/pc_monitor_app.h"
#include "app/platform_services.h"

// Test doubles of the platform services.

class FixedClock final : public Clock {
public:
    // Until pinned, the clock tells the real local time.
    QDateTime now() const override;
    void pin(const QDateTime& instant);

private:
    mutable std::mutex mutex_;
    QDateTime pinned_;
};

class FixedHomeDirectory final : public HomeDirectory {
public:
    explicit FixedHomeDirectory(QString path) : path_(std::move(path)) {}
    QString path() const override { return path_; }

private:
    QString path_;
};

class CapturedOutput final : public StandardOutput {
public:
    void print_line(const QString& line) override;
    QStringList lines() const;

private:
    mutable std::mutex mutex_;
    QStringList lines_;
};

class FixedPortList final : public SerialPortLister {
public:
    QList<SerialPortRecord> list_ports() override;
    void set_ports(QList<SerialPortRecord> ports);

private:
    std::mutex mutex_;
    QList<SerialPortRecord> ports_;
};

class FixedProgramLocation final : public ProgramLocation {
public:
    explicit FixedProgramLocation(QString directory) : directory_(std::move(directory)) {}
    QString directory() const override { return directory_; }

private:
    QString directory_;
};

class RecordedProcessEnd final : public ProcessControl {
public:
    void end_process(int status) override { ended_with = status; }
    std::atomic<int> ended_with{-1};
};

// One application with test doubles for every service, a temporary home directory (with a
// Desktop folder) and a temporary program directory (without an icon).
struct TestPlatform {
    TestPlatform();

    PlatformServices services() const;

    QTemporaryDir home_dir;
    QTemporaryDir program_dir;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::shared_ptr<FixedHomeDirectory> home;
    std::shared_ptr<CapturedOutput> out = std::make_shared<CapturedOutput>();
    std::shared_ptr<FixedPortList> ports = std::make_shared<FixedPortList>();
    std::shared_ptr<FixedProgramLocation> program_location;
    std::shared_ptr<RecordedProcessEnd> process = std::make_shared<RecordedProcessEnd>();
};

// The window and the application built on a TestPlatform, destroyed in the right order.
struct TestApp {
    explicit TestApp(const TestPlatform& platform);
    ~TestApp();

    MainWindow* window = nullptr;
    std::unique_ptr<PCMonitorApp> app;
};

// Makes a USB link current the way a successful attempt does, without a device and without its
// look, with `reading` as the latest one; returns the link's ticket.
LinkTicket bring_up_link(PCMonitorApp& app, const PMReading& reading = placeholder_reading());

// Runs the UI event loop until every closure posted so far has run.
void drain_posted(PCMonitorApp& app);
