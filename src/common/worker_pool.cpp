#include "common/worker_pool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int BACKGROUND_NICE = 10;

}  // namespace

WorkerPool::WorkerPool(int threads) {
    threads_.reserve(threads);
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    decltype(queue_) dropped;
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    // `dropped` goes last, outside the lock: a task's captures may be costly to release.
}

void WorkerPool::submit(std::function<void()> task, int priority) {
    {
        std::lock_guard guard(mutex_);
        if (stopping_) return;
        // Among equal keys a multimap inserts last, which keeps each priority first in, first out.
        queue_.emplace(priority, std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    // Tasks are background work: when a core is wanted by both, the thread that paints the
    // window gets it. Best effort; a thread may always lower its own priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), BACKGROUND_NICE);
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = std::move(queue_.begin()->second);
            queue_.erase(queue_.begin());
        }
        task();
    }
}
