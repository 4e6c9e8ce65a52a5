#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdio>

#include "app/pc_monitor_app.h"

// For child programs of exit tests: closes the window the way the title-bar button does, after
// telling the parent on standard error when (on the monotonic clock it shares) the close began.
// The shutdown must end the process; coming back from the close is a failure (status 3).
inline int close_as_user(PCMonitorApp& monitor) {
    std::fprintf(stderr, "closing at %lld\n",
                 static_cast<long long>(QElapsedTimer().msecsSinceReference()));
    std::fflush(stderr);
    monitor.root->close();
    std::fputs("close returned\n", stderr);
    return 3;
}
