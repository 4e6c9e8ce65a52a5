#include "pty_device.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string last_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

PtyDevice::~PtyDevice() { unplug(); }

std::string PtyDevice::open_pair() {
    master_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_fd_ < 0) return last_error("posix_openpt");
    if (grantpt(master_fd_) != 0) return last_error("grantpt");
    if (unlockpt(master_fd_) != 0) return last_error("unlockpt");
    const char* name = ptsname(master_fd_);
    if (name == nullptr) return last_error("ptsname");
    device_path_ = name;

    slave_fd_ = ::open(device_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_fd_ < 0) return last_error("open device end");

    // Raw mode: otherwise the terminal would echo the sensor's bytes back, and they would be
    // counted as bytes sent by the program.
    termios settings{};
    if (tcgetattr(slave_fd_, &settings) != 0) return last_error("tcgetattr");
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    if (tcsetattr(slave_fd_, TCSANOW, &settings) != 0) return last_error("tcsetattr");
    return {};
}

long PtyDevice::write_some(const char* data, std::size_t size) {
    if (master_fd_ < 0) return -1;
    const ssize_t written = ::write(master_fd_, data, size);
    if (written >= 0) return static_cast<long>(written);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

void PtyDevice::drain_incoming() {
    if (master_fd_ < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master_fd_, buffer, sizeof buffer);
        if (got <= 0) return;
        bytes_received_ += static_cast<std::uint64_t>(got);
    }
}

void PtyDevice::unplug() {
    if (master_fd_ >= 0) {
        drain_incoming();
        ::close(master_fd_);
        master_fd_ = -1;
    }
    if (slave_fd_ >= 0) {
        ::close(slave_fd_);
        slave_fd_ = -1;
    }
}
