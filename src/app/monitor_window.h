#pragma once

#include "app/platform_services.h"

class PCMonitorApp;

// Builds and shows the window with its application object, the way the program starts: the
// window manager's close request runs the shutdown. Both live until the process ends, which the
// shutdown brings about without running destructors, as background workers may still use them.
PCMonitorApp* open_monitor_window(PlatformServices services = PlatformServices::real());
