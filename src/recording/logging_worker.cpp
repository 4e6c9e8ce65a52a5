#include <chrono>
#include <optional>

#include "app/pc_monitor_app.h"
#include "logfile/log_file_append.h"
#include "logfile/log_row.h"

// One row per pass: at once when the recording starts, then after each sleep of the interval,
// so rows are the interval plus one pass apart. The recording is checked at the top of a pass
// only: a pass that has begun is completed. A stop wakes the sleep, so the worker of a stopped
// recording ends at once and never writes for a later one.
void PCMonitorApp::_logging_scheduler_worker(std::uint64_t recording) {
    // Read under app_lock, as every shared field.
    const auto running = [this, recording] { return is_recording && recording_id == recording; };
    struct Pass {
        QString filename;
        int index;
        int interval;
    };
    for (;;) {
        // Copies are made by construction under the lock (see also the reading below).
        const std::optional<Pass> pass = [&]() -> std::optional<Pass> {
            std::lock_guard guard(app_lock);
            if (!running()) return std::nullopt;
            return Pass{current_log_filename, log_line_counter, record_interval};
        }();
        if (!pass) return;
        // Date and time come from one clock reading, the six values from one copy of the reading.
        const QDateTime now = services.clock->now();
        const PMReading reading = [this] {
            std::lock_guard guard(app_lock);
            return latest_data;  // one whole copy, so a row never mixes two readings
        }();
        const LogAppendOutcome outcome =
            append_log_row(pass->filename, log_row_line(pass->index, now, reading));
        if (outcome.row_written) {
            // A failed row leaves the counter, so the next row that lands takes its index.
            std::lock_guard guard(app_lock);
            if (recording_id == recording) log_line_counter = pass->index + 1;
        }
        for (const std::optional<QString>& error : {outcome.error, outcome.restore_error}) {
            if (error)
                services.out->print_line(QStringLiteral("Disk Write Fault Error: ") + *error);
        }
        if (!_pause_worker(std::chrono::seconds(pass->interval), running)) return;
    }
}
