/*
 * Runs blocks through a shared Impl whose kind picks the route: the main kind posts to the main
 * run loop, the concurrent kind submits each block to the worker pool, and the serial kind appends
 * to its own deque, which one pool job drains. Blocks run on the pool pass through runAsCurrent,
 * which records the queue in a thread-local pointer. isCurrent reads that pointer for the pool's
 * queues, and sync asks isCurrent so that it does not wait for itself.
 */
#include "Platform/Foundation/DispatchQueue.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/WorkerPool.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

enum class QueueKind : std::uint8_t { main, concurrent, serial };

struct DispatchQueue::Impl : std::enable_shared_from_this<DispatchQueue::Impl> {
    QueueKind kind;
    std::string label;
    QueuePriority priority;
    std::mutex lock;                             // serial queues
    std::deque<std::function<void()>> blocks;    // serial queues
    // True from the moment a drain job is due until that job finds the deque empty. Guarded by the
    // lock, it keeps the queue to one drain job at a time, which keeps its blocks in order.
    bool draining = false;                       // serial queues

    Impl(QueueKind queueKind, std::string queueLabel, QueuePriority queuePriority)
        : kind(queueKind), label(std::move(queueLabel)), priority(queuePriority) {}

    void async(std::function<void()> block);
    void drain();
    void runAsCurrent(const std::function<void()>& block);
};

namespace {

/// The queues whose blocks the calling thread is running, innermost last.
thread_local const void* runningQueue = nullptr;

/// Waits for one block handed to another thread.
class Completion {
public:
    void signal()
    {
        const std::lock_guard guard(_lock);
        _done = true;
        // Notified under the lock, so the waiter cannot return and destroy this object before
        // notify_all is done.
        _condition.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(_lock);
        _condition.wait(guard, [this] { return _done; });
    }

private:
    std::mutex _lock;
    std::condition_variable _condition;
    bool _done = false;
};

}  // namespace

void DispatchQueue::Impl::runAsCurrent(const std::function<void()>& block)
{
    // The outer queue is put back afterwards, because a block may run another queue's block inline
    // through sync. The pointer names just the innermost queue.
    const void* outer = std::exchange(runningQueue, static_cast<const void*>(this));
    block();
    runningQueue = outer;
}

void DispatchQueue::Impl::async(std::function<void()> block)
{
    switch (kind) {
    case QueueKind::main:
        RunLoop::main().post(std::move(block));
        return;
    case QueueKind::concurrent:
        // The captured pointer keeps the Impl alive until the block has run, even when the last
        // handle is gone.
        WorkerPool::shared().submit(priority, [self = shared_from_this(), block = std::move(block)] {
            self->runAsCurrent(block);
        });
        return;
    case QueueKind::serial: {
        const std::lock_guard guard(lock);
        blocks.push_back(std::move(block));
        // The drain job already due will take this block too, since drain clears the flag under
        // the same lock and only when the deque is empty.
        if (draining) return;
        draining = true;
    }
        WorkerPool::shared().submit(priority, [self = shared_from_this()] { self->drain(); });
        return;
    }
}

void DispatchQueue::Impl::drain()
{
    for (;;) {
        std::function<void()> block;
        {
            const std::lock_guard guard(lock);
            if (blocks.empty()) {
                draining = false;
                return;
            }
            // Taken out under the lock but run after its release, so the block may call async on
            // this same queue.
            block = std::move(blocks.front());
            blocks.pop_front();
        }
        runAsCurrent(block);
    }
}

// The process-wide queues are never destroyed: threads that outlive the process's exit
// handlers (a library scan, a worker) may still post to them.
DispatchQueue& DispatchQueue::main()
{
    static DispatchQueue* const queue = new DispatchQueue(std::make_shared<Impl>(QueueKind::main, "main", QueuePriority::high));
    return *queue;
}

DispatchQueue& DispatchQueue::global(QueuePriority priority)
{
    static auto* const queues = new std::array<DispatchQueue, kQueuePriorityCount>{
        DispatchQueue(std::make_shared<Impl>(QueueKind::concurrent, "global.high", QueuePriority::high)),
        DispatchQueue(std::make_shared<Impl>(QueueKind::concurrent, "global.standard", QueuePriority::standard)),
        DispatchQueue(std::make_shared<Impl>(QueueKind::concurrent, "global.low", QueuePriority::low)),
        DispatchQueue(std::make_shared<Impl>(QueueKind::concurrent, "global.background", QueuePriority::background)),
    };
    // The priority's numeric value is the index, so the array above must keep the order of the
    // enumerators.
    return (*queues)[static_cast<std::size_t>(priority)];
}

DispatchQueue DispatchQueue::makeSerial(std::string label, QueuePriority priority)
{
    return DispatchQueue(std::make_shared<Impl>(QueueKind::serial, std::move(label), priority));
}

void DispatchQueue::async(std::function<void()> block) const
{
    _impl->async(std::move(block));
}

void DispatchQueue::sync(const std::function<void()>& block) const
{
    // Waiting for a queue from inside it would wait for ever; the caller already holds the
    // queue's turn, so the block runs right here.
    if (isCurrent() || _impl->kind == QueueKind::concurrent) {
        _impl->runAsCurrent(block);
        return;
    }
    Completion completion;
    // Capturing by reference works because this call stays in wait, with block and completion
    // alive, until signal has set the flag.
    _impl->async([&] {
        block();
        completion.signal();
    });
    completion.wait();
}

void DispatchQueue::after(Duration delay, std::function<void()> block) const
{
    if (_impl->kind == QueueKind::main) {
        // Common modes: a delayed main-queue block runs while tracking too.
        RunLoop::main().addTimer(Timer::make(delay, Repeats::no, [block = std::move(block)](Timer&) { block(); }),
                                 RunLoopMode::common);
        return;
    }
    // The block goes through async only when the delay is over, so on a serial queue it lines up
    // behind the blocks waiting at that time.
    WorkerPool::shared().submitAt(std::chrono::steady_clock::now() + delay, _impl->priority,
                                  [self = _impl, block = std::move(block)]() mutable { self->async(std::move(block)); });
}

bool DispatchQueue::isCurrent() const noexcept
{
    if (_impl->kind == QueueKind::main) return isMainThread();
    return runningQueue == _impl.get();
}

const std::string& DispatchQueue::label() const noexcept
{
    return _impl->label;
}

QueuePriority DispatchQueue::priority() const noexcept
{
    return _impl->priority;
}

}  // namespace platform
