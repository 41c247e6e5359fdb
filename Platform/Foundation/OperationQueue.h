#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/QueuePriority.h"
#include "Platform/Foundation/Ref.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// Whether a call returns before or after the work it hands over has finished.
enum class WaitUntilFinished : std::uint8_t { no, yes };

/// Runs operations once they are ready (dependencies finished), at most
/// maxConcurrentOperationCount() at a time, in the order they were added among the ready
/// ones: on the worker pool at the queue's priority, or on the main thread for main(). A queue
/// stays alive while it holds operations. Counted; any thread.
class PLATFORM_API OperationQueue : public Object {
    QB_OBJECT(OperationQueue)
public:
    /// The width of a queue nobody limited: as wide as the worker pool.
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    OperationQueue();
    ~OperationQueue() override;

    /// The queue whose operations run on the main thread, one at a time. Any thread.
    static const Ref<OperationQueue>& main();
    /// A new queue of that name running at most `maxConcurrentOperationCount` at a time.
    static Ref<OperationQueue> named(std::string name, int maxConcurrentOperationCount);

    /// Queues `operation`; one already queued, started or finished is refused.
    void addOperation(const Ref<Operation>& operation);
    /// Queues a block operation running `block` and gives it back.
    Ref<Operation> addOperation(std::function<void()> block);
    /// Queues `operations`, then waits for all of them when asked to.
    void addOperations(const std::vector<Ref<Operation>>& operations, WaitUntilFinished wait);
    /// Cancels every operation the queue holds.
    void cancelAllOperations();
    /// Blocks until the queue holds no operation. On the main thread for main(), runs the
    /// main loop meanwhile instead of waiting for itself.
    void waitUntilAllOperationsAreFinished();

    /// The operations queued or executing, in the order they were added.
    std::vector<Ref<Operation>> operations() const;
    std::size_t operationCount() const;

    int maxConcurrentOperationCount() const;
    /// kDefaultMaxConcurrentOperationCount for the pool's width; 0 holds everything back.
    void setMaxConcurrentOperationCount(int count);
    bool isSuspended() const;
    /// A suspended queue starts nothing new; executing operations go on.
    void setSuspended(bool suspended);
    std::string name() const;
    void setName(std::string name);
    QueuePriority priority() const;
    /// The worker-pool priority of operations started from now on.
    void setPriority(QueuePriority priority);

private:
    struct State;

    /// Starts what may start now.
    void startReadyOperations();
    void operationFinished(const Operation& operation);

    std::unique_ptr<State> _state;
};

}  // namespace platform
