#include <QLabel>
#include <chrono>

#include "app/pc_monitor_app.h"

// Counts one-second sleeps, not wall-clock time, so the count may fall behind the clock over a
// long recording. A worker acts only for the recording that started it: after a stop and a quick
// restart the new recording has its own worker, and this one neither counts nor posts again.
void PCMonitorApp::_stopwatch_counter_worker(std::uint64_t recording) {
    // Read under app_lock, as every shared field.
    const auto counting = [this, recording] {
        return stopwatch_active && recording_id == recording;
    };
    for (;;) {
        {
            std::lock_guard guard(app_lock);
            if (!counting()) return;
        }
        if (!_pause_worker(std::chrono::seconds(1), counting)) return;
        {
            std::lock_guard guard(app_lock);
            if (!counting()) return;
            ++elapsed_seconds;
        }
        // The text is the count when the closure runs, unless the recording has ended by then.
        post_to_ui([this, counting] {
            int seconds = 0;
            {
                std::lock_guard guard(app_lock);
                if (!counting()) return;
                seconds = elapsed_seconds;
            }
            lbl_stopwatch->setText(QStringLiteral("Elapsed Time: %1s").arg(seconds));
        });
    }
}
