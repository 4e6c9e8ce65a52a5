// A recording whose rows hit the file size limit half-way, as on a full disk: first the new
// file's header and row 1, later row 2. Run in a process of its own, since the limit holds for
// the whole process. The limit is lifted after each fault, so the next pass shows which index it
// writes. Prints what it saw of the file and the fault lines.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <csignal>
#include <cstdio>

#include "disk_full_scenario.h"
#include "logfile/log_row.h"
#include "support/test_platform.h"

namespace {

bool wait_for(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 30000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int count_lines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
}

bool set_size_limit(rlim_t soft) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    limit.rlim_cur = soft == RLIM_INFINITY ? limit.rlim_max : soft;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    // Past the limit a write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);

    TestPlatform platform;
    platform.clock->pin(disk_full_scenario::START);
    PlatformServices services = platform.services();
    services.home = std::make_shared<FixedHomeDirectory>(QString::fromLocal8Bit(argv[1]));
    auto* window = new MainWindow;
    auto monitor = std::make_unique<PCMonitorApp>(window, services);
    bring_up_link(*monitor, disk_full_scenario::READING);
    monitor->_update_status_network_bar(QStringLiteral("CONNECTED"), QStringLiteral("up"));
    drain_posted(*monitor);

    const QByteArray row = log_row_line(1, disk_full_scenario::START, disk_full_scenario::READING);
    const QString path = log_file_path(services.home->path(), disk_full_scenario::START);
    const auto faults = [&] { return platform.out->lines().size(); };

    // First the new file's header and first row meet the limit half-way.
    if (!set_size_limit(log_header_line().size() / 2)) return 4;
    monitor->btn_record->click();
    if (!wait_for([&] { return faults() >= 1; })) return 5;
    std::printf("file after a failed first row: %s\n", QFile::exists(path) ? "present" : "absent");
    if (!set_size_limit(RLIM_INFINITY)) return 6;
    if (!wait_for([&] { return count_lines(path) >= 2; })) return 7;

    // Then the second row, with header and row 1 already in the file.
    const qsizetype faults_before = faults();
    if (!set_size_limit(log_header_line().size() + row.size() + row.size() / 2)) return 8;
    if (!wait_for([&] { return faults() > faults_before; })) return 9;
    if (!set_size_limit(RLIM_INFINITY)) return 10;
    if (!wait_for([&] { return count_lines(path) >= 3; })) return 11;
    monitor->btn_record->click();

    for (const QString& line : platform.out->lines()) std::printf("%s\n", qPrintable(line));
    monitor.reset();
    delete window;
    return 0;
}
