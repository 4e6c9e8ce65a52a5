#include <QThread>

#include "app/pc_monitor_app.h"

void PCMonitorApp::_start_worker(std::function<void()> body) {
    QThread* worker = QThread::create([this, body = std::move(body)] {
        body();
        // Lets the destructor's join see everything this thread did (Qt's own wait is invisible
        // to ThreadSanitizer).
        std::lock_guard guard(workers_mutex_);
    });
    std::lock_guard guard(workers_mutex_);
    // Threads of earlier links and recordings that have ended are released here, so a program
    // that runs for hours keeps only the workers that still run.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->isFinished()) {
            (*it)->wait();
            delete *it;
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    workers_.push_back(worker);
    worker->start();
}

bool PCMonitorApp::_pause_worker(std::chrono::milliseconds duration,
                                 const std::function<bool()>& still_wanted) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    std::unique_lock lock(app_lock);
    for (;;) {
        if (tearing_down || !still_wanted()) return false;
        if (worker_wake_.wait_until(lock, deadline) == std::cv_status::timeout) {
            return !tearing_down && still_wanted();
        }
    }
}

void PCMonitorApp::_wake_workers() {
    // Taking the lock orders this wake-up after any flag change a pausing worker could miss.
    { std::lock_guard guard(app_lock); }
    worker_wake_.notify_all();
}
