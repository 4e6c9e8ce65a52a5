// Placeholder until recording lands; the recording engineer replaces this file.
#include "app/pc_monitor_app.h"

void PCMonitorApp::_decrement_interval() {}
void PCMonitorApp::_increment_interval() {}
void PCMonitorApp::_update_interval_display() {}
void PCMonitorApp::_toggle_recording_state() {}
void PCMonitorApp::_start_recording_engine() {}
void PCMonitorApp::_stop_recording_engine() {}
void PCMonitorApp::_stopwatch_counter_worker(std::uint64_t) {}
void PCMonitorApp::_logging_scheduler_worker(std::uint64_t) {}
