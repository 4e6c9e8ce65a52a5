#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

// Runs closures on the thread this object lives on, one per turn of that thread's event loop, in
// the order they were submitted from any thread. The closures travel through a queue under a
// standard mutex rather than inside Qt's event objects, so the hand-over from the submitting
// thread is visible to ThreadSanitizer (Qt's own libraries are not instrumented).
class ClosureQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClosureQueue() override;

    // Returns at once. Closures still queued when the object is destroyed never run.
    void submit(std::function<void()> closure);

private:
    Q_INVOKABLE void run_next();

    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
};
