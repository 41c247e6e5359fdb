/*
 * Holds operations in the order added and hands those that are ready, up to a width, to a dispatch
 * queue. Starts go through startReadyOperations(), which is called again whenever room or
 * readiness may have changed: an operation was added, cancelled or finished, a dependency
 * finished, or the width or suspension was set. The end of an operation leads to
 * operationFinished(), which drops it and looks for the next. One lock guards the state and is
 * released before operations are dispatched or cancelled.
 */
#include "Platform/Foundation/OperationQueue.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

struct OperationQueue::State {
    mutable std::mutex lock;
    std::condition_variable empty;
    std::vector<Ref<Operation>> operations;  // queued and executing, in the order added
    // An operation counts as running from the moment it is picked, before its start() is called.
    // The raw pointers stay valid because operations holds a reference until operationFinished()
    // removes both.
    std::vector<const Operation*> running;
    int maxConcurrent = kDefaultMaxConcurrentOperationCount;
    bool suspended = false;
    bool isMain = false;
    std::string name;
    QueuePriority priority = QueuePriority::standard;

    // The caller holds the lock. The main queue has width 1 whatever its limit; elsewhere a
    // negative limit gives the pool's maximum, 4 gives 4, and 0 gives 0, so nothing starts.
    std::size_t widthLocked() const
    {
        if (isMain) return 1;
        if (maxConcurrent < 0) return WorkerPool::shared().maximumThreads();
        return static_cast<std::size_t>(maxConcurrent);
    }
    bool isRunningLocked(const Operation* operation) const
    {
        return std::find(running.begin(), running.end(), operation) != running.end();
    }
};

const ClassInfo& OperationQueue::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<OperationQueue>("OperationQueue", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(OperationQueue);

OperationQueue::OperationQueue() : _state(std::make_unique<State>()) {}

OperationQueue::~OperationQueue() = default;

Ref<OperationQueue> OperationQueue::named(std::string name, int maxConcurrentOperationCount)
{
    auto queue = make<OperationQueue>();
    queue->setName(std::move(name));
    queue->setMaxConcurrentOperationCount(maxConcurrentOperationCount);
    return queue;
}

const Ref<OperationQueue>& OperationQueue::main()
{
    static const Ref<OperationQueue> queue = [] {
        // The static is initialised once even when several threads call, and the fields are set
        // without the lock because nobody else has the queue yet.
        auto made = make<OperationQueue>();
        made->_state->isMain = true;
        made->_state->name = "main";
        return made;
    }();
    return queue;
}

void OperationQueue::addOperation(const Ref<Operation>& operation)
{
    if (!QB_VERIFY(operation && !operation->_started.load(std::memory_order_acquire))) return;
    {
        const std::lock_guard guard(_state->lock);
        // A second listing is refused because operationFinished() erases just one, and the queue
        // would then never become empty.
        const bool queued = std::any_of(_state->operations.begin(), _state->operations.end(),
                                        [&](const Ref<Operation>& held) { return held == operation; });
        if (!QB_VERIFY(!queued)) return;
        _state->operations.push_back(operation);
    }
    // The operation keeps its queue alive until it has finished.
    const Ref<OperationQueue> self = retained(this);
    Operation* raw = operation.get();
    // A worker may have run it to its end already: then the handler comes too late and the
    // queue takes note of the end itself, or a width-one queue would wait for it for good.
    if (!operation->addFinishHandler([self, raw] { self->operationFinished(*raw); })) operationFinished(*raw);
    // Held weakly, so a dependency that finishes much later does not keep the queue alive by
    // itself.
    const Weak<OperationQueue> weakSelf(this);
    operation->setCancelHandler([weakSelf] {
        if (const auto queue = weakSelf.lock()) queue->startReadyOperations();
    });
    // The handlers sit on the dependencies themselves, so these may belong to another queue. A
    // refused handler can be ignored: that dependency has finished, and the call below sees it.
    for (const Ref<Operation>& dependency : operation->dependencies()) {
        dependency->addFinishHandler([weakSelf] {
            if (const auto queue = weakSelf.lock()) queue->startReadyOperations();
        });
    }
    startReadyOperations();
}

Ref<Operation> OperationQueue::addOperation(std::function<void()> block)
{
    Ref<Operation> operation = make<BlockOperation>(std::move(block));
    addOperation(operation);
    return operation;
}

void OperationQueue::addOperations(const std::vector<Ref<Operation>>& operations, WaitUntilFinished wait)
{
    // Operations are added one by one, so the first may run before the last is listed.
    // Dependencies among them must be set beforehand.
    for (const Ref<Operation>& operation : operations) addOperation(operation);
    if (wait == WaitUntilFinished::no) return;
    for (const Ref<Operation>& operation : operations) operation->waitUntilFinished();
}

void OperationQueue::cancelAllOperations()
{
    // Walks a copy, since cancel() calls back into startReadyOperations(), which takes the lock.
    // Cancelled operations leave the list only when they finish; on a suspended queue, those not
    // yet picked stay until it resumes.
    for (const Ref<Operation>& operation : operations()) operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    if (_state->isMain && isMainThread()) {
        // The operations need this very thread: turn the main loop until they are done.
        while (operationCount() > 0)
            RunLoop::main().runOnce(RunLoopMode::defaultMode, RunLoop::main().now() + std::chrono::milliseconds(10));
        return;
    }
    std::unique_lock guard(_state->lock);
    _state->empty.wait(guard, [this] { return _state->operations.empty(); });
}

std::vector<Ref<Operation>> OperationQueue::operations() const
{
    const std::lock_guard guard(_state->lock);
    return _state->operations;
}

std::size_t OperationQueue::operationCount() const
{
    const std::lock_guard guard(_state->lock);
    return _state->operations.size();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    const std::lock_guard guard(_state->lock);
    return _state->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        const std::lock_guard guard(_state->lock);
        // Counts below the default are raised to it. A lower limit stops nothing that runs; it
        // holds back new starts until enough operations have finished.
        _state->maxConcurrent = std::max(count, kDefaultMaxConcurrentOperationCount);
    }
    startReadyOperations();
}

bool OperationQueue::isSuspended() const
{
    const std::lock_guard guard(_state->lock);
    return _state->suspended;
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        const std::lock_guard guard(_state->lock);
        _state->suspended = suspended;
    }
    // Needed when resuming. While suspended, the loop there ends at its first step, and operations
    // already handed over run on.
    startReadyOperations();
}

std::string OperationQueue::name() const
{
    const std::lock_guard guard(_state->lock);
    return _state->name;
}

void OperationQueue::setName(std::string name)
{
    const std::lock_guard guard(_state->lock);
    _state->name = std::move(name);
}

QueuePriority OperationQueue::priority() const
{
    const std::lock_guard guard(_state->lock);
    return _state->priority;
}

void OperationQueue::setPriority(QueuePriority priority)
{
    const std::lock_guard guard(_state->lock);
    // Takes effect with the next starts: operations already dispatched keep the old priority, and
    // the main queue does not use it.
    _state->priority = priority;
}

void OperationQueue::startReadyOperations()
{
    std::vector<Ref<Operation>> starting;
    QueuePriority priority;
    bool isMain;
    {
        const std::lock_guard guard(_state->lock);
        priority = _state->priority;
        isMain = _state->isMain;
        const std::size_t width = _state->widthLocked();
        // With width 2, A running and B, C, D queued, where B waits for a dependency: A and B are
        // passed over, C is taken, and the loop ends before D because 2 are running.
        for (const Ref<Operation>& operation : _state->operations) {
            if (_state->suspended || _state->running.size() >= width) break;
            // isReady() takes the operation's lock while the queue's is held, so the two must not
            // be taken in the reverse order. Operation keeps to this by calling its handlers
            // unlocked.
            if (_state->isRunningLocked(operation.get()) || !operation->isReady()) continue;
            // Marked under the same lock as the check, so two threads in here at once cannot start
            // one operation twice.
            _state->running.push_back(operation.get());
            starting.push_back(operation);
        }
    }
    const DispatchQueue& target = isMain ? DispatchQueue::main() : DispatchQueue::global(priority);
    for (Ref<Operation>& operation : starting)
        target.async([operation = std::move(operation)] { operation->start(); });
}

void OperationQueue::operationFinished(const Operation& operation)
{
    Ref<Operation> finished;  // released outside the lock
    {
        const std::lock_guard guard(_state->lock);
        std::erase(_state->running, &operation);
        const auto found = std::find_if(_state->operations.begin(), _state->operations.end(),
                                        [&](const Ref<Operation>& held) { return held.get() == &operation; });
        if (found != _state->operations.end()) {
            finished = std::move(*found);
            _state->operations.erase(found);
        }
        if (_state->operations.empty()) _state->empty.notify_all();
    }
    // Called after the lock scope, because startReadyOperations() takes the same mutex, which is
    // not recursive.
    startReadyOperations();
}

}  // namespace platform
