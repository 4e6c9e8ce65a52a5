#include <chrono>

#include "app/pc_monitor_app.h"
#include "recording/log_file_append.h"
#include "recording/log_row.h"

// One row per pass: at once when the recording starts, then after each sleep of the interval,
// so rows are the interval plus one pass apart. The recording is checked at the top of a pass
// only: a pass that has begun is completed. A stop wakes the sleep, so the worker of a stopped
// recording ends at once and never writes for a later one.
void PCMonitorApp::_logging_scheduler_worker(std::uint64_t recording) {
    const auto running = [this, recording] { return is_recording && recording_id == recording; };
    for (;;) {
        QString filename;
        int index = 0;
        int interval = 1;
        PMReading reading;
        {
            std::lock_guard guard(app_lock);
            if (!running()) return;
            filename = current_log_filename;
            index = log_line_counter;
            interval = record_interval;
        }
        // Date and time come from one clock reading, the six values from one copy of the reading.
        const QDateTime now = services.clock->now();
        {
            std::lock_guard guard(app_lock);
            reading = latest_data;
        }
        const LogAppendOutcome outcome =
            append_log_row(filename, log_row_line(index, now, reading));
        if (outcome.row_written) {
            // A failed row leaves the counter, so the next row that lands takes its index.
            std::lock_guard guard(app_lock);
            if (recording_id == recording) log_line_counter = index + 1;
        }
        if (outcome.error) {
            services.out->print_line(QStringLiteral("Disk Write Fault Error: ") + *outcome.error);
        }
        if (!_pause_worker(std::chrono::seconds(interval), running)) return;
    }
}
