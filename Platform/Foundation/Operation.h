#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Ref.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class OperationQueue;

/// A unit of work for an operation queue: runs main() once its dependencies have finished,
/// unless it was cancelled first. An asynchronous operation (isAsynchronous()) keeps executing
/// after main() returns until it calls finish(), e.g. from a callback. Shared (counted) by its
/// creator, its queue and its dependents. State is readable from any thread; the executing,
/// finished and cancelled changes are announced on the thread that makes them.
class PLATFORM_API Operation : public Object {
    QB_OBJECT(Operation)
public:
    static inline const Key kIsCancelled{"isCancelled"};
    static inline const Key kIsExecuting{"isExecuting"};
    static inline const Key kIsFinished{"isFinished"};

    Operation();
    ~Operation() override;

    /// Runs the operation on the calling thread (a queue calls it on its worker): main() unless
    /// cancelled, then finished unless asynchronous. A second start() is refused.
    void start();
    /// The work. The default does nothing; a long main() should look at isCancelled().
    virtual void main() {}
    /// Whether finishing waits for finish() rather than the end of main().
    virtual bool isAsynchronous() const { return false; }

    /// Asks the operation to stop; one not yet started finishes without running. Any thread.
    void cancel();
    bool isCancelled() const noexcept { return _cancelled.load(std::memory_order_acquire); }
    bool isExecuting() const noexcept { return _executing.load(std::memory_order_acquire); }
    bool isFinished() const noexcept { return _finished.load(std::memory_order_acquire); }
    /// Whether every dependency has finished (or the operation was cancelled). Any thread.
    bool isReady() const;

    /// Waits for `operation` to finish before starting. Add dependencies before queueing.
    void addDependency(const Ref<Operation>& operation);
    void removeDependency(const Operation& operation);
    std::vector<Ref<Operation>> dependencies() const;

    /// Runs on the finishing thread once the operation has finished, before waiters wake.
    void setCompletionBlock(std::function<void()> block);
    /// Blocks until the operation has finished. Never from the thread that must finish it.
    void waitUntilFinished() const;

    std::string name() const;
    void setName(std::string name);

protected:
    /// Ends an asynchronous operation (a synchronous one ends by itself). Any thread; once.
    void finish();
    /// Marks an asynchronous operation as executing, for subclasses that report their own
    /// start, announcing both "isExecuting" and "isFinished" as finishing does; nothing once
    /// it has finished. Any thread.
    void markExecuting();

private:
    friend class OperationQueue;
    struct State;

    /// Calls `handler` once the operation has finished; false (and no call) when it already has.
    bool addFinishHandler(std::function<void()> handler);
    /// Calls `handler` when the operation is cancelled (its queue's hook; one at a time).
    void setCancelHandler(std::function<void()> handler);

    std::unique_ptr<State> _state;
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _executing{false};
    std::atomic<bool> _finished{false};
    std::atomic<bool> _started{false};
    std::atomic<bool> _finishing{false};
};

}  // namespace platform
