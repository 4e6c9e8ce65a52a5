#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "app/pc_monitor_app.h"
#include "logfile/log_row.h"

void PCMonitorApp::_toggle_recording_state() {
    bool recording = false;
    {
        std::lock_guard guard(app_lock);
        recording = is_recording;
    }
    if (recording) {
        _stop_recording_engine();
    } else {
        _start_recording_engine();
    }
}

void PCMonitorApp::_start_recording_engine() {
    const QString filename = log_file_path(services.home->path(), services.clock->now());
    std::uint64_t recording = 0;
    {
        std::lock_guard guard(app_lock);
        // The button is enabled only in the connected look, but a click queued just before a
        // lost link's look would still land here; a recording on a dead link could not be
        // stopped, since that look disables the button. A fault that comes after this check
        // finds the recording running and stops it.
        if (!is_connected) return;
        // A new identity: workers of any earlier recording see that theirs has ended.
        recording = ++recording_id;
        is_recording = true;
        log_line_counter = 1;
        elapsed_seconds = 0;
        stopwatch_active = true;
        current_log_filename = filename;
    }
    _wake_workers();  // workers of an earlier recording still asleep end now

    btn_record->setText(QStringLiteral("STOP RECORD"));
    record_button_background = QStringLiteral("#800000");
    record_button_active_background = QStringLiteral("#4A0000");
    _apply_record_button_look();
    lbl_stopwatch->setText(QStringLiteral("Elapsed Time: 0s"));
    lbl_stopwatch->show();

    _start_worker([this, recording] { _logging_scheduler_worker(recording); });
    _start_worker([this, recording] { _stopwatch_counter_worker(recording); });
}

void PCMonitorApp::_stop_recording_engine() {
    std::uint64_t stopped = 0;
    {
        std::lock_guard guard(app_lock);
        is_recording = false;
        stopwatch_active = false;
        stopped = recording_id;
    }
    _wake_workers();  // a worker asleep in a long interval ends now instead of at its next pass

    const auto show_idle_look = [this] {
        btn_record->setText(QStringLiteral("RECORD"));
        record_button_background = QStringLiteral("#084110");
        record_button_active_background = QStringLiteral("#152819");
        _apply_record_button_look();
        lbl_stopwatch->hide();
    };
    if (QThread::currentThread() == thread()) {
        show_idle_look();
        return;
    }
    // From a link's thread the look is posted. By the time it runs the user may have started a
    // new recording, whose look must stay.
    post_to_ui([this, stopped, show_idle_look] {
        {
            std::lock_guard guard(app_lock);
            if (recording_id != stopped) return;
        }
        show_idle_look();
    });
}
