/*
 * Drives single operations by hand, without a queue, to pin down their states: ready, executing,
 * finished and cancelled. Calling start() runs main() on the calling thread, and for an ordinary
 * operation also finishes it, so results can be checked on the next line. An asynchronous one
 * stays executing after main() returns, until finish() is called. Observers and the completion
 * block show when the states change.
 */
#include "Platform/Foundation/Operation.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

/// Records what main() saw.
class RecordingOperation : public Operation {
public:
    int runs = 0;
    bool executingDuringMain = false;
    void main() override
    {
        ++runs;
        // Taken from inside main(), since the executing state is over by the time start() returns.
        executingDuringMain = isExecuting() && !isFinished();
    }
};

/// Keeps executing after main() until told to finish, as work that ends in a callback does.
class CallbackOperation : public Operation {
public:
    bool isAsynchronous() const override { return true; }
    // Returns without calling finish(), which leaves the operation executing.
    void main() override { mainReturned = true; }
    void callbackArrived() { finish(); }
    void reportStarted() { markExecuting(); }
    bool mainReturned = false;
};

TEST(OperationTest, StartRunsMainOnceAndFinishes)
{
    auto operation = make<RecordingOperation>();
    EXPECT_TRUE(operation->isReady());
    EXPECT_FALSE(operation->isFinished());

    operation->start();

    EXPECT_EQ(operation->runs, 1);
    EXPECT_TRUE(operation->executingDuringMain);
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isCancelled());
}

TEST(OperationTest, CancelledBeforeStartFinishesWithoutRunning)
{
    auto operation = make<RecordingOperation>();
    bool completed = false;
    operation->setCompletionBlock([&] { completed = true; });
    operation->cancel();

    operation->start();

    EXPECT_EQ(operation->runs, 0);
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(operation->isFinished());
    // The completion block runs even though main() never did, so code waiting on it also hears
    // about cancelled operations.
    EXPECT_TRUE(completed);
}

TEST(OperationTest, AsynchronousOperationFinishesWhenItSaysSo)
{
    auto operation = make<CallbackOperation>();
    operation->start();
    EXPECT_TRUE(operation->mainReturned);
    EXPECT_TRUE(operation->isExecuting());
    EXPECT_FALSE(operation->isFinished());

    // Finishes from another thread while this one waits, as a real callback would.
    std::thread callback([&] { operation->callbackArrived(); });
    operation->waitUntilFinished();
    callback.join();

    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
}

TEST(OperationTest, AnAsynchronousOperationMayReportItsOwnStartButNotAfterFinishing)
{
    auto operation = make<CallbackOperation>();
    int executingNotices = 0;
    // Counts changes in either direction: turning executing on is one notice and turning it off is
    // another.
    const Observation observed =
        operation->observe(Operation::kIsExecuting.name(), Observe::none, [&](const Change&) { ++executingNotices; });
    operation->reportStarted();
    EXPECT_TRUE(operation->isExecuting());
    EXPECT_FALSE(operation->isFinished());
    operation->reportStarted();  // already executing: nothing to announce
    EXPECT_EQ(executingNotices, 1);
    operation->callbackArrived();
    operation->reportStarted();
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(operation->isFinished());
    // The first report gave one notice and finishing gave the second. The repeated report and the
    // one made after finishing changed no state and so announced nothing.
    EXPECT_EQ(executingNotices, 2);
}

TEST(OperationTest, CompletionBlockSeesTheOperationFinished)
{
    auto operation = make<RecordingOperation>();
    bool finishedInCompletion = false;
    // Captured by reference: a copied reference would make the operation hold itself through its
    // own block.
    operation->setCompletionBlock([&] { finishedInCompletion = operation->isFinished(); });
    operation->start();
    EXPECT_TRUE(finishedInCompletion);
}

TEST(OperationTest, DependenciesDecideReadiness)
{
    auto first = make<RecordingOperation>();
    auto second = make<RecordingOperation>();
    second->addDependency(first);
    EXPECT_EQ(second->dependencies().size(), 1u);
    EXPECT_FALSE(second->isReady());

    first->start();
    // Readiness follows the dependency's finished state directly, with no queue to update it.
    EXPECT_TRUE(second->isReady());

    auto third = make<RecordingOperation>();
    third->addDependency(second);
    // The second operation has not run at this point, so removing the dependency is what makes the
    // third one ready.
    third->removeDependency(*second);
    EXPECT_TRUE(third->isReady());

    auto blocked = make<RecordingOperation>();
    // This dependency is never started, so cancelling is the one thing that can make the operation
    // ready.
    blocked->addDependency(make<RecordingOperation>());
    blocked->cancel();
    EXPECT_TRUE(blocked->isReady());  // a cancelled operation no longer waits
}

TEST(OperationTest, AnnouncesFinishing)
{
    auto operation = make<RecordingOperation>();
    std::vector<bool> finishedValues;
    const Observation observation =
        operation->observe(KeyPath(Operation::kIsFinished.name()), Observe::newValue,
                           [&](const Change& change) { finishedValues.push_back(change.newValue.toBool()); });
    operation->start();
    // Exactly one entry: the finished state is announced once, with its new value, and never as
    // false along the way.
    EXPECT_EQ(finishedValues, (std::vector<bool>{true}));
}

TEST(OperationTest, KeepsItsName)
{
    auto operation = make<RecordingOperation>();
    operation->setName("analysis");
    EXPECT_EQ(operation->name(), "analysis");
    // The subclass declares no class description of its own, so it reports that of its base.
    EXPECT_EQ(operation->className(), "Operation");
}

}  // namespace
