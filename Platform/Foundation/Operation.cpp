/*
 * Takes one unit of work from start to finish and tells those who wait for it. start() refuses a
 * second run, skips main() when cancelled and finishes a synchronous operation itself. finish()
 * sets the flags, runs the completion block and then releases waiters and finish handlers. The
 * flags are atomic, while blocks, handlers, dependencies and the name share a mutex that is
 * released before a callback runs.
 */
#include "Platform/Foundation/Operation.h"

#include "Platform/Foundation/Assert.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

/// Announces a change of both state flags around `change`: will-change and did-change each
/// for "isExecuting" and then "isFinished", as observers of either flag expect.
template <class Update>
void announcingBothFlags(Operation& operation, Update change)
{
    // Read once, so that will-change and did-change stay paired even when an observer arrives or
    // leaves during the change.
    const bool announced = operation.hasObservers();
    if (announced) {
        operation.willChangeValueForKey(Operation::kIsExecuting);
        operation.willChangeValueForKey(Operation::kIsFinished);
    }
    change();
    if (announced) {
        operation.didChangeValueForKey(Operation::kIsExecuting);
        operation.didChangeValueForKey(Operation::kIsFinished);
    }
}

}  // namespace

struct Operation::State {
    mutable std::mutex lock;
    mutable std::condition_variable finished;
    bool done = false;  // set after the completion block ran; what waiters wait for
    // These are strong references: a dependency stays alive while it is listed, finished or not.
    std::vector<Ref<Operation>> dependencies;
    std::function<void()> completionBlock;
    std::vector<std::function<void()>> finishHandlers;
    std::function<void()> cancelHandler;
    std::string name;
};

const ClassInfo& Operation::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<Operation>("Operation", Object::staticClassInfo())
                                      .readOnly(kIsCancelled, &Operation::isCancelled)
                                      .readOnly(kIsExecuting, &Operation::isExecuting)
                                      .readOnly(kIsFinished, &Operation::isFinished);
    return info;
}

QB_REGISTER_CLASS(Operation);

Operation::Operation() : _state(std::make_unique<State>()) {}

Operation::~Operation() = default;

void Operation::start()
{
    // The exchange lets one caller through, even when two threads call start() at once.
    if (!QB_VERIFY(!_started.exchange(true, std::memory_order_acq_rel))) return;
    if (isCancelled()) {
        finish();
        return;
    }
    {
        const ChangeNotice notice(*this, kIsExecuting);
        _executing.store(true, std::memory_order_release);
    }
    main();
    if (!isAsynchronous()) finish();
}

void Operation::finish()
{
    // Claimed before _finished is set, so a second finish() returns at once even while the first
    // is still running the completion block.
    if (_finishing.exchange(true, std::memory_order_acq_rel)) return;
    announcingBothFlags(*this, [this] {
        _executing.store(false, std::memory_order_release);
        _finished.store(true, std::memory_order_release);
    });
    std::function<void()> completion;
    std::vector<std::function<void()>> handlers;
    {
        const std::lock_guard guard(_state->lock);
        completion = std::move(_state->completionBlock);
        _state->completionBlock = nullptr;
    }
    // Called without the lock, so the block may use the operation's locking methods. It must not
    // wait for this operation, as done is still false.
    if (completion) completion();
    {
        // Setting done and taking the handlers under one lock means that a handler added at the
        // same time is either called below or refused by addFinishHandler, never lost.
        const std::lock_guard guard(_state->lock);
        _state->done = true;
        handlers = std::move(_state->finishHandlers);
        _state->finishHandlers.clear();
        _state->cancelHandler = nullptr;
        _state->finished.notify_all();  // under the lock: a woken waiter may let go of us
    }
    for (auto& handler : handlers) handler();
}

void Operation::markExecuting()
{
    if (_finishing.load(std::memory_order_acquire) || isExecuting()) return;
    announcingBothFlags(*this, [this] { _executing.store(true, std::memory_order_release); });
}

void Operation::cancel()
{
    if (isCancelled() || isFinished()) return;
    {
        const ChangeNotice notice(*this, kIsCancelled);
        // This only sets a flag: a main() that is already running goes on until it looks at
        // isCancelled() or returns.
        _cancelled.store(true, std::memory_order_release);
    }
    // A cancelled operation no longer waits for its dependencies: its queue looks again.
    std::function<void()> handler;
    {
        const std::lock_guard guard(_state->lock);
        handler = _state->cancelHandler;
    }
    if (handler) handler();
}

bool Operation::isReady() const
{
    // Lets a queue start a cancelled operation in spite of open dependencies, so that start() can
    // finish it without main().
    if (isCancelled()) return true;
    const std::lock_guard guard(_state->lock);
    return std::all_of(_state->dependencies.begin(), _state->dependencies.end(),
                       [](const Ref<Operation>& dependency) { return dependency->isFinished(); });
}

void Operation::addDependency(const Ref<Operation>& operation)
{
    // An operation that depended on itself would not become ready unless cancelled.
    if (!QB_VERIFY(operation && operation.get() != this)) return;
    const std::lock_guard guard(_state->lock);
    _state->dependencies.push_back(operation);
}

void Operation::removeDependency(const Operation& operation)
{
    const std::lock_guard guard(_state->lock);
    // addDependency does not look for duplicates, so an operation added twice is listed twice;
    // every copy goes here.
    std::erase_if(_state->dependencies, [&](const Ref<Operation>& dependency) { return dependency.get() == &operation; });
}

std::vector<Ref<Operation>> Operation::dependencies() const
{
    const std::lock_guard guard(_state->lock);
    return _state->dependencies;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    const std::lock_guard guard(_state->lock);
    _state->completionBlock = std::move(block);
}

void Operation::waitUntilFinished() const
{
    std::unique_lock guard(_state->lock);
    // isFinished() can already be true while this still blocks, because the flag is set before the
    // completion block and done after it.
    _state->finished.wait(guard, [this] { return _state->done; });
}

std::string Operation::name() const
{
    const std::lock_guard guard(_state->lock);
    return _state->name;
}

void Operation::setName(std::string name)
{
    const std::lock_guard guard(_state->lock);
    _state->name = std::move(name);
}

void Operation::setCancelHandler(std::function<void()> handler)
{
    const std::lock_guard guard(_state->lock);
    _state->cancelHandler = std::move(handler);
}

bool Operation::addFinishHandler(std::function<void()> handler)
{
    const std::lock_guard guard(_state->lock);
    if (_state->done) return false;
    _state->finishHandlers.push_back(std::move(handler));
    return true;
}

}  // namespace platform
