#pragma once

#include <X11/Xlib.h>

#include <optional>

// What the Xvfb tools ask of a top-level window the way a window manager would.

// The process that owns `window`, from its _NET_WM_PID property; nothing if it names none.
std::optional<long> window_pid(Display* display, Window window);

// Asks the window to close, as the window manager's close button does: a WM_DELETE_WINDOW client
// message, flushed to the server before this returns.
void request_close(Display* display, Window window);
