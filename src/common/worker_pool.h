#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads that run submitted tasks, the highest priority first and, within
// one priority, in the order submitted. Tasks travel through a queue under a standard mutex, so
// every hand-over is visible to ThreadSanitizer (Qt's own thread pool is not instrumented). The
// workers run at a lower priority than the rest of the process, so a window stays responsive
// while they keep every core busy.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    // Drops the tasks not yet started and waits for the running ones to return.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Returns at once; any thread, a task included, may submit.
    void submit(std::function<void()> task, int priority = 0);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<int, std::function<void()>, std::greater<>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
