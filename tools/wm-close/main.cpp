// Waits for the top-level window of a process to be mapped, prints what the window manager would
// see of it, then asks it to close the way a window manager does: a WM_DELETE_WINDOW client
// message. The X server is the one named by DISPLAY.
//
//   quellaris-wm-close [--timeout SECONDS] [--no-close] [--pixel X,Y]... PID
//
// Output: one line title=<WM_NAME> size=<w>x<h> min=<w>x<h> max=<w>x<h> (0x0 where no hint), then
// one line pixel=X,Y:#RRGGBB for each --pixel, the colour shown at that point of the window, then
// (unless --no-close) closed-at=MS, the monotonic clock's milliseconds once the request was sent.
// Exit status: 0 done, 1 no such window in time, 2 usage or no X server.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "window_manager_requests.h"

namespace {

// The mapped top-level window of `pid`, or None. Without a window manager, top-level windows are
// children of the root window.
Window find_window(Display* display, long pid) {
    Window root_return = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children,
                    &count)) {
        return None;
    }
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable) continue;
        if (window_pid(display, children[i]) == pid) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

void describe(Display* display, Window window) {
    char* name = nullptr;
    XFetchName(display, window, &name);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display, window, &hints, &supplied);
    const bool has_min = hints.flags & PMinSize;
    const bool has_max = hints.flags & PMaxSize;
    std::printf("title=%s size=%dx%d min=%dx%d max=%dx%d\n", name ? name : "", attributes.width,
                attributes.height, has_min ? hints.min_width : 0, has_min ? hints.min_height : 0,
                has_max ? hints.max_width : 0, has_max ? hints.max_height : 0);
    std::fflush(stdout);
    if (name) XFree(name);
}

void print_pixel(Display* display, Window window, int x, int y) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    unsigned long red = 0;
    unsigned long green = 0;
    unsigned long blue = 0;
    if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
        XColor colour{};
        colour.pixel = XGetPixel(image, 0, 0);
        XQueryColor(display, attributes.colormap, &colour);
        red = colour.red >> 8;
        green = colour.green >> 8;
        blue = colour.blue >> 8;
        XDestroyImage(image);
    }
    std::printf("pixel=%d,%d:#%02lX%02lX%02lX\n", x, y, red, green, blue);
    std::fflush(stdout);
}

// Sends the close request and prints when it went out.
void close_now(Display* display, Window window) {
    request_close(display, window);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("closed-at=%lld\n",
                static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    std::fflush(stdout);
}

int usage() {
    std::fprintf(
        stderr,
        "usage: quellaris-wm-close [--timeout SECONDS] [--no-close] [--pixel X,Y]... PID\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double timeout_seconds = 20;
    bool close = true;
    long pid = 0;
    std::vector<std::pair<int, int>> pixels;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeout_seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--pixel") == 0 && i + 1 < argc) {
            int x = 0;
            int y = 0;
            if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return usage();
            pixels.emplace_back(x, y);
        } else if (std::strcmp(argv[i], "--no-close") == 0) {
            close = false;
        } else if (pid == 0 && std::atol(argv[i]) > 0) {
            pid = std::atol(argv[i]);
        } else {
            return usage();
        }
    }
    if (pid == 0) return usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "quellaris-wm-close: cannot open display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 2;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    Window window = None;
    while ((window = find_window(display, pid)) == None) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "quellaris-wm-close: no mapped window of process %ld\n", pid);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    describe(display, window);
    for (const auto& [x, y] : pixels) print_pixel(display, window, x, y);
    if (close) close_now(display, window);
    XCloseDisplay(display);
    return 0;
}
