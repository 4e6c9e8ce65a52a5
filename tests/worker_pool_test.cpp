#include "common/worker_pool.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

// Counts arrivals; waiting is bounded so that a pool that never runs a task fails the test
// instead of hanging it.
class Arrivals {
public:
    void arrive() {
        {
            std::lock_guard guard(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    bool wait_for(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

}  // namespace

class WorkerPoolTest : public QObject {
    Q_OBJECT
private slots:
    void runs_higher_priorities_first_then_in_submission_order();
    void runs_tasks_side_by_side_on_every_worker();
    void destruction_waits_for_the_running_task();
};

void WorkerPoolTest::runs_higher_priorities_first_then_in_submission_order() {
    // The pool goes first, while what its tasks use still exists.
    Arrivals started;
    std::promise<void> gate;
    std::mutex mutex;
    QString order;
    Arrivals done;
    WorkerPool pool(1);
    pool.submit([&, opened = gate.get_future().share()] {
        started.arrive();
        opened.wait();
    });
    QVERIFY(started.wait_for(1));
    for (const auto& [name, priority] :
         {std::pair{'a', 0}, {'b', 1}, {'c', 0}, {'d', 2}, {'e', 1}}) {
        pool.submit(
            [&, name = name] {
                {
                    std::lock_guard guard(mutex);
                    order += QChar::fromLatin1(name);
                }
                done.arrive();
            },
            priority);
    }
    gate.set_value();
    QVERIFY(done.wait_for(5));
    std::lock_guard guard(mutex);
    QCOMPARE(order, QStringLiteral("dbeac"));
}

void WorkerPoolTest::runs_tasks_side_by_side_on_every_worker() {
    // Each task waits until all have started, which only happens when each has its own worker.
    constexpr int workers = 3;
    Arrivals started;
    std::atomic<int> met_all{0};
    Arrivals done;
    WorkerPool pool(workers);
    for (int i = 0; i < workers; ++i) {
        pool.submit([&] {
            started.arrive();
            if (started.wait_for(workers)) ++met_all;
            done.arrive();
        });
    }
    QVERIFY(done.wait_for(workers));
    QCOMPARE(met_all.load(), workers);
}

void WorkerPoolTest::destruction_waits_for_the_running_task() {
    Arrivals started;
    std::promise<void> gate;
    std::atomic<bool> finished{false};
    auto pool = std::make_unique<WorkerPool>(1);
    pool->submit([&, opened = gate.get_future().share()] {
        started.arrive();
        opened.wait();
        finished = true;
    });
    // Queued behind the running task: run or dropped, its closure is gone with the pool.
    auto token = std::make_shared<int>(0);
    pool->submit([token] {});
    QVERIFY(started.wait_for(1));
    gate.set_value();
    pool.reset();
    QVERIFY(finished);
    QCOMPARE(token.use_count(), 1L);
}

QTEST_GUILESS_MAIN(WorkerPoolTest)
#include "worker_pool_test.moc"
