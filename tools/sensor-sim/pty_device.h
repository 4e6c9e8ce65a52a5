#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The simulator's side of a pseudo-terminal pair. The program under test opens the device end
// (the slave) as its serial port; the simulator writes the sensor's bytes into the master end
// and reads back whatever the program sends, which it only counts.
class PtyDevice {
public:
    PtyDevice() = default;
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // Opens the pair in raw mode (no echo, no line editing, no CR/LF translation). Returns an
    // empty string on success, else the reason.
    std::string open_pair();

    const std::string& device_path() const { return device_path_; }
    int master_fd() const { return master_fd_; }
    bool plugged() const { return master_fd_ >= 0; }

    // Writes as much of data as the terminal takes without blocking; returns the count written,
    // or -1 once the device is unplugged or broken.
    long write_some(const char* data, std::size_t size);

    // Reads and counts what the program has sent, without blocking.
    void drain_incoming();
    std::uint64_t bytes_received() const { return bytes_received_; }

    // Closes both ends: to the program this looks like the USB cable being pulled.
    void unplug();

private:
    int master_fd_ = -1;
    // Kept open so the master never reads a hang-up while the program has the port closed, and
    // so the raw settings stay on the terminal between the program's opens.
    int slave_fd_ = -1;
    std::string device_path_;
    std::uint64_t bytes_received_ = 0;
};
