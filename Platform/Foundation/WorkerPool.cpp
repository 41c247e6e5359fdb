#include "Platform/Foundation/WorkerPool.h"

#include "Platform/Foundation/Thread.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct DelayedWork {
    MonotonicTime when;
    std::uint64_t order;  // keeps work due at the same time in submission order
    QueuePriority priority;
    std::function<void()> work;

    bool operator>(const DelayedWork& other) const
    {
        return when != other.when ? when > other.when : order > other.order;
    }
};

}  // namespace

struct WorkerPool::Impl {
    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable settled;  // a worker went idle
    std::array<std::deque<std::function<void()>>, kQueuePriorityCount> ready;
    std::priority_queue<DelayedWork, std::vector<DelayedWork>, std::greater<>> delayed;
    std::uint64_t delayedOrder = 0;
    std::size_t idle = 0;
    bool stopping = false;
    std::vector<std::unique_ptr<Thread>> threads;

    bool hasReady() const
    {
        return std::any_of(ready.begin(), ready.end(), [](const auto& queue) { return !queue.empty(); });
    }

    std::function<void()> takeReady()
    {
        for (auto& queue : ready) {
            if (queue.empty()) continue;
            std::function<void()> work = std::move(queue.front());
            queue.pop_front();
            return work;
        }
        return {};
    }

    void promoteDueLocked(MonotonicTime now)
    {
        while (!delayed.empty() && delayed.top().when <= now) {
            DelayedWork item = std::move(const_cast<DelayedWork&>(delayed.top()));
            delayed.pop();
            ready[static_cast<std::size_t>(item.priority)].push_back(std::move(item.work));
        }
    }

    std::size_t readyCountLocked() const
    {
        std::size_t count = 0;
        for (const auto& queue : ready) count += queue.size();
        return count;
    }

    /// Wakes a sleeping worker, or starts one when the sleeping ones are already spoken for
    /// (each takes one piece of ready work), so that blocked work never waits behind itself.
    void startThreadIfNeededLocked(std::size_t maximum, std::size_t wanted)
    {
        wake.notify_one();
        if (wanted > idle && threads.size() < maximum && !stopping)
            threads.push_back(std::make_unique<Thread>("WorkerPool", [this] { work(); }));
    }

    void work()
    {
        std::unique_lock guard(lock);
        for (;;) {
            promoteDueLocked(std::chrono::steady_clock::now());
            if (std::function<void()> item = takeReady()) {
                guard.unlock();
                item();
                item = nullptr;  // whatever it captured dies outside the lock
                guard.lock();
                continue;
            }
            if (stopping) return;
            ++idle;
            settled.notify_all();
            if (delayed.empty()) wake.wait(guard);
            else wake.wait_until(guard, delayed.top().when);
            --idle;
        }
    }
};

// Never destroyed, like the queues it serves: work still running as the process exits (a scan,
// an analysis) would hold the exit up in the join, and threads outliving the exit handlers
// may still submit.
WorkerPool& WorkerPool::shared()
{
    static WorkerPool* const pool = new WorkerPool(std::max<std::size_t>(4, 2 * std::thread::hardware_concurrency()));
    return *pool;
}

bool WorkerPool::waitUntilIdle(Duration timeout)
{
    std::unique_lock guard(_impl->lock);
    return _impl->settled.wait_for(guard, timeout, [this] { return !_impl->hasReady() && _impl->idle == _impl->threads.size(); });
}

WorkerPool::WorkerPool(std::size_t maximumThreads)
    : _maximumThreads(std::max<std::size_t>(1, maximumThreads)), _impl(std::make_unique<Impl>())
{
}

WorkerPool::~WorkerPool()
{
    std::vector<std::unique_ptr<Thread>> threads;
    {
        const std::lock_guard guard(_impl->lock);
        _impl->stopping = true;
        threads = std::move(_impl->threads);
    }
    _impl->wake.notify_all();
    threads.clear();  // joins
}

void WorkerPool::submit(QueuePriority priority, std::function<void()> work)
{
    const std::lock_guard guard(_impl->lock);
    _impl->ready[static_cast<std::size_t>(priority)].push_back(std::move(work));
    _impl->startThreadIfNeededLocked(_maximumThreads, _impl->readyCountLocked());
}

void WorkerPool::submitAt(MonotonicTime when, QueuePriority priority, std::function<void()> work)
{
    const std::lock_guard guard(_impl->lock);
    _impl->delayed.push({when, _impl->delayedOrder++, priority, std::move(work)});
    // A sleeping worker must recompute its wait; with none asleep a new thread does.
    _impl->startThreadIfNeededLocked(_maximumThreads, _impl->readyCountLocked() + 1);
}

std::size_t WorkerPool::threadCount() const
{
    const std::lock_guard guard(_impl->lock);
    return _impl->threads.size();
}

}  // namespace platform
