#include "common/closure_queue.h"

#include <QMetaObject>

ClosureQueue::~ClosureQueue() {
    // Taken once more so that whatever the serving thread last did with the queue is ordered
    // before its memory goes, even when that thread was joined through Qt's own wait.
    std::lock_guard guard(mutex_);
    pending_.clear();
}

void ClosureQueue::submit(std::function<void()> closure) {
    {
        std::lock_guard guard(mutex_);
        pending_.push_back(std::move(closure));
    }
    // One queued call per closure, so each runs where its own call sits among the thread's other
    // events, exactly as a queued call carrying the closure itself would.
    QMetaObject::invokeMethod(this, "run_next", Qt::QueuedConnection);
}

void ClosureQueue::run_next() {
    std::function<void()> closure;
    {
        std::lock_guard guard(mutex_);
        if (pending_.empty()) return;
        closure = std::move(pending_.front());
        pending_.pop_front();
    }
    closure();
}
