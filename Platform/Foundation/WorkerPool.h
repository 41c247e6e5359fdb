#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/QueuePriority.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

/// A small pool of worker threads ("com.corvandine.WorkerPool") serving the global and serial
/// queues: ready work by priority, in order within a priority, and delayed work once its time
/// (on the real clock) has come. Threads start when work finds none idle, up to a maximum.
/// Process-wide through shared(); submit from any thread.
class PLATFORM_API WorkerPool {
public:
    /// The process's pool, as wide as twice the processor count (at least 4 threads); never
    /// destroyed, so its threads are not joined at exit.
    static WorkerPool& shared();

    explicit WorkerPool(std::size_t maximumThreads);
    /// Runs the work that is ready, drops delayed work not yet due, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Runs `work` on a worker. Any thread; never blocks on the work.
    void submit(QueuePriority priority, std::function<void()> work);
    /// Runs `work` on a worker once the real clock reaches `when`. Any thread.
    void submitAt(MonotonicTime when, QueuePriority priority, std::function<void()> work);
    /// Waits up to `timeout` until no work is ready or running (delayed work not yet due does
    /// not count); true once that holds. For a process about to end, so that no worker is still
    /// busy while its statics go. Not from a worker.
    bool waitUntilIdle(Duration timeout);
    /// The threads started so far. Any thread.
    std::size_t threadCount() const;
    std::size_t maximumThreads() const noexcept { return _maximumThreads; }

private:
    struct Impl;
    const std::size_t _maximumThreads;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
