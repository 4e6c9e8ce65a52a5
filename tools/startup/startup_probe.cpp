// Starts a program on the X server named by DISPLAY and measures it from outside:
//
//   quellaris-startup-probe [--idle SECONDS] PROGRAM
//
// Prints one line: mapped_ms=<from exec to its top-level window mapped> cpu_to_map_ms=<CPU time
// its threads used until then> rss_kb=<RSS once idle>
// wakeups_per_s=<context switches of all its threads per second while idle>
// exit_ms=<from the window manager's close request to the process's end> status=<exit status>
// Exit status: 0 measured, 1 the program misbehaved, 2 usage or no X server.
#include <X11/Xlib.h>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "window_manager_requests.h"

extern char** environ;

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

long status_field(pid_t pid, const std::string& task, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + task + "/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(file, line)) {
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    }
    return 0;
}

// The sum of `per_task("/task/<id>")` over every thread of the process.
template <typename PerTask>
double sum_over_threads(pid_t pid, PerTask per_task) {
    double total = 0;
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (!dir) return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') total += per_task(std::string("/task/") + entry->d_name);
    }
    closedir(dir);
    return total;
}

// CPU time (ms) that every thread of the process has run so far, from the scheduler's own count:
// unlike the wall-clock time to the window, it hardly moves with the load of the machine.
double cpu_ms(pid_t pid) {
    return sum_over_threads(pid, [pid](const std::string& task) {
        std::ifstream file("/proc/" + std::to_string(pid) + task + "/schedstat");
        double on_cpu_ns = 0;
        file >> on_cpu_ns;
        return on_cpu_ns / 1e6;
    });
}

// Voluntary and involuntary context switches of every thread: each is one wake-up.
long context_switches(pid_t pid) {
    return static_cast<long>(sum_over_threads(pid, [pid](const std::string& task) {
        return static_cast<double>(status_field(pid, task, "voluntary_ctxt_switches") +
                                   status_field(pid, task, "nonvoluntary_ctxt_switches"));
    }));
}

int usage() {
    std::fprintf(stderr, "usage: quellaris-startup-probe [--idle SECONDS] PROGRAM\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double idle_seconds = 10;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--idle") == 0) {
        idle_seconds = std::atof(argv[2]);
        first = 3;
    }
    if (first >= argc || idle_seconds <= 0) return usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "quellaris-startup-probe: cannot open the display\n");
        return 2;
    }
    // Top-level windows are children of the root window (no window manager runs).
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    pid_t pid = 0;
    const double started = now_ms();
    if (posix_spawn(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::fprintf(stderr, "quellaris-startup-probe: cannot start %s\n", argv[first]);
        return 2;
    }
    Window window = None;
    double mapped = 0;
    double mapped_cpu = 0;
    while (window == None) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && window_pid(display, event.xmap.window) == pid) {
            mapped = now_ms() - started;
            mapped_cpu = cpu_ms(pid);
            window = event.xmap.window;
        }
    }

    // Settled after its first timer steps, then counted while idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const long rss_kb = status_field(pid, "", "VmRSS");
    const long switches_before = context_switches(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
    const double wakeups = (context_switches(pid) - switches_before) / idle_seconds;

    request_close(display, window);
    const double closed = now_ms();
    int status = 0;
    waitpid(pid, &status, 0);
    const double exit_ms = now_ms() - closed;
    XCloseDisplay(display);

    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf(
        "mapped_ms=%.1f cpu_to_map_ms=%.1f rss_kb=%ld wakeups_per_s=%.2f exit_ms=%.1f status=%d\n",
        mapped, mapped_cpu, rss_kb, wakeups, exit_ms, code);
    return code == 0 ? 0 : 1;
}
