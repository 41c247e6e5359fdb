/*
 * Exercises a queue that runs operations on worker threads: order by dependency, limited width,
 * suspension, cancelling, counting and waiting. Most tests add blocks that write to a shared
 * record, wait for the queue to drain, then compare the record with what the rules allow. Where a
 * test needs a certain overlap, it forces it by suspending the queue or holding an operation on a
 * semaphore, rather than by sleeping. Blocks capture locals of the test by reference, so waiting
 * before those locals go away matters.
 */
#include "Platform/Foundation/OperationQueue.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/Semaphore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Upper bound for waits that would otherwise hang if the queue stalled, turning a hang into a
// failure.
constexpr Duration kSafetyLimit = 60s;

/// A thread-safe record of which operations ran, in order.
class RunLog {
public:
    void add(std::string entry)
    {
        const std::lock_guard guard(_lock);
        _entries.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so the caller can read it while operations still add
    // entries.
    std::vector<std::string> entries() const
    {
        const std::lock_guard guard(_lock);
        return _entries;
    }

private:
    mutable std::mutex _lock;
    std::vector<std::string> _entries;
};

// The log is captured by reference and must outlive the operation; the entry is copied, so callers
// may pass temporaries.
Ref<Operation> logging(RunLog& log, std::string entry)
{
    return make<BlockOperation>([&log, entry] { log.add(entry); });
}

TEST(OperationQueueTest, DependenciesRunFirstWhateverTheOrderAdded)
{
    auto queue = make<OperationQueue>();
    RunLog log;
    auto first = logging(log, "first");
    auto second = logging(log, "second");
    auto third = logging(log, "third");
    third->addDependency(second);
    second->addDependency(first);

    // Added in the reverse of the required order, so running in order of arrival would give the
    // wrong sequence.
    queue->addOperation(third);
    queue->addOperation(second);
    queue->addOperation(first);
    queue->waitUntilAllOperationsAreFinished();

    EXPECT_EQ(log.entries(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(OperationQueueTest, DependencyOnAnotherQueuesOperationIsHonoured)
{
    auto producerQueue = make<OperationQueue>();
    auto consumerQueue = make<OperationQueue>();
    // Holds the producer back, so the consumer is certain to be waiting when it is checked below.
    producerQueue->setSuspended(true);
    RunLog log;
    auto producer = logging(log, "producer");
    auto consumer = logging(log, "consumer");
    consumer->addDependency(producer);

    producerQueue->addOperation(producer);
    consumerQueue->addOperation(consumer);
    // An operation blocked by a dependency still counts as belonging to its queue.
    EXPECT_EQ(consumerQueue->operationCount(), 1u);
    EXPECT_TRUE(log.entries().empty());

    producerQueue->setSuspended(false);
    // Waiting for the consumer's queue is enough, as the consumer can't run before the producer
    // has finished.
    consumerQueue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"producer", "consumer"}));
}

TEST(OperationQueueTest, NeverRunsMoreThanItsWidthAndUsesAllOfIt)
{
    auto queue = make<OperationQueue>();
    queue->setMaxConcurrentOperationCount(2);
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 2);
    std::atomic<int> active = 0;
    std::atomic<int> mostActive = 0;
    std::atomic<int> arrived = 0;
    for (int index = 0; index < 20; ++index)
        queue->addOperation([&] {
            const int now = ++active;
            int seen = mostActive.load();
            // Raises the maximum without losing another thread's update. When the exchange fails,
            // "seen" is reloaded: with now = 2 and seen = 1, if another thread has already stored
            // 2, the loop ends because 2 > 2 is false.
            while (now > seen && !mostActive.compare_exchange_weak(seen, now)) {}
            // The first two wait for each other, so the full width is reached once.
            ++arrived;
            // The time limit lets a queue that wrongly runs one operation at a time get past this
            // point and fail the check on the maximum, instead of spinning for ever.
            const auto limit = std::chrono::steady_clock::now() + kSafetyLimit;
            while (arrived < 2 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
            --active;
        });
    queue->waitUntilAllOperationsAreFinished();

    // Checks both sides of the limit: 3 would mean the queue ran too wide, 1 that it never used
    // its full width.
    EXPECT_EQ(mostActive.load(), 2);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(OperationQueueTest, WidthOneRunsOperationsInTheOrderAdded)
{
    auto queue = make<OperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
    RunLog log;
    std::vector<std::string> expected;
    for (int index = 0; index < 50; ++index) {
        expected.push_back(std::to_string(index));
        // No dependencies are set, so width one alone has to keep the order.
        queue->addOperation(logging(log, expected.back()));
    }
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.entries(), expected);
}

// A worker may start and finish an operation before addOperation has returned; the queue
// must still hear of its end, or a width-one queue never starts the next one.
TEST(OperationQueueTest, WidthOneKeepsGoingWhenAnOperationEndsWhileItIsBeingAdded)
{
    // The overlap between adding and finishing is rare and depends on timing, hence the large
    // number of rounds, each with a fresh queue.
    constexpr int kRounds = 10000;
    constexpr int kOperations = 50;
    std::vector<int> expected(kOperations);
    for (int index = 0; index < kOperations; ++index) expected[index] = index;
    for (int round = 0; round < kRounds; ++round) {
        auto queue = make<OperationQueue>();
        queue->setMaxConcurrentOperationCount(1);
        std::vector<int> order;   // width one: written by one operation at a time
        Semaphore lastRan;
        for (int index = 0; index < kOperations; ++index) {
            queue->addOperation([&order, &lastRan, index] {
                order.push_back(index);
                // With width one and order kept, the last operation added is the last to run, so
                // its signal means the queue got through them all.
                if (index == kOperations - 1) lastRan.signal();
            });
        }
        ASSERT_TRUE(lastRan.waitFor(kSafetyLimit)) << "the queue stopped in round " << round;
        // The signal comes from inside the last operation. Waiting here lets it end before the
        // list and the semaphore it refers to are destroyed.
        queue->waitUntilAllOperationsAreFinished();
        ASSERT_EQ(order, expected) << "round " << round;
    }
}

TEST(OperationQueueTest, CancelledOperationsFinishWithoutRunning)
{
    auto queue = make<OperationQueue>();
    // Keeps every operation from starting, so all five are cancelled before any could run.
    queue->setSuspended(true);
    RunLog log;
    std::vector<Ref<Operation>> operations;
    for (int index = 0; index < 5; ++index) operations.push_back(logging(log, "ran"));
    queue->addOperations(operations, WaitUntilFinished::no);
    EXPECT_EQ(queue->operationCount(), 5u);

    queue->cancelAllOperations();
    // Cancelling alone is not taken as the end: the queue is resumed so that it can bring the
    // cancelled operations to their finished state.
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();

    EXPECT_TRUE(log.entries().empty());
    for (const auto& operation : operations) {
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_TRUE(operation->isFinished());
    }
}

TEST(OperationQueueTest, CancellingAnOperationStopsItWaitingForItsDependency)
{
    auto queue = make<OperationQueue>();
    Semaphore release;
    // Runs until the test signals, which keeps the dependency unfinished for as long as needed.
    auto blocker = make<BlockOperation>([&] { release.wait(); });
    RunLog log;
    auto dependent = logging(log, "dependent");
    dependent->addDependency(blocker);
    queue->addOperation(blocker);
    queue->addOperation(dependent);

    dependent->cancel();
    // Would hang if a cancelled operation still waited for its dependency, because the blocker is
    // released further down.
    dependent->waitUntilFinished();  // while the blocker still runs

    EXPECT_TRUE(dependent->isFinished());
    EXPECT_FALSE(blocker->isFinished());
    // Needed before the wait below, or the blocker would never end.
    release.signal();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(log.entries().empty());
}

TEST(OperationQueueTest, OperationCountCountsQueuedAndExecutingOperations)
{
    auto queue = make<OperationQueue>();
    Semaphore release;
    Semaphore started;
    queue->addOperation([&] {
        started.signal();
        release.wait();
    });
    // Makes sure the first operation is already running, because suspending holds back operations
    // that have not started.
    started.wait();
    queue->setSuspended(true);
    queue->addOperation([] {});
    // One operation is executing and one is held by the suspension, and both count.
    EXPECT_EQ(queue->operationCount(), 2u);
    EXPECT_EQ(queue->operations().size(), 2u);

    release.signal();
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(OperationQueueTest, WaitingForAllIncludesTheCompletionBlocks)
{
    auto queue = make<OperationQueue>();
    std::atomic<int> completions = 0;
    for (int index = 0; index < 10; ++index) {
        auto operation = make<BlockOperation>([] {});
        operation->setCompletionBlock([&] { ++completions; });
        queue->addOperation(operation);
    }
    queue->waitUntilAllOperationsAreFinished();
    // Reading 10 straight after the wait shows that the queue is not considered drained until the
    // completion blocks have run too.
    EXPECT_EQ(completions.load(), 10);
}

TEST(OperationQueueTest, AddOperationsCanWaitForThem)
{
    auto queue = make<OperationQueue>();
    RunLog log;
    queue->addOperations({logging(log, "a"), logging(log, "b")}, WaitUntilFinished::yes);
    auto entries = log.entries();
    // The two operations don't depend on each other and may run in either order, so the entries
    // are sorted before comparing.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"a", "b"}));
}

TEST(OperationQueueTest, QueueLetGoOfByItsCreatorStillFinishesItsOperations)
{
    Ref<Operation> operation;
    bool ran = false;
    {
        // The creator's reference ends with this block, possibly before the operation has started.
        // The test keeps the operation itself, which it needs to wait on.
        auto queue = make<OperationQueue>();
        queue->setName("short-lived");
        EXPECT_EQ(queue->name(), "short-lived");
        operation = make<BlockOperation>([&] { ran = true; });
        queue->addOperation(operation);
    }
    operation->waitUntilFinished();
    EXPECT_TRUE(ran);
}

TEST(OperationQueueTest, MainQueueRunsOperationsOnTheMainThread)
{
    const Ref<OperationQueue>& queue = OperationQueue::main();
    EXPECT_EQ(queue.get(), OperationQueue::main().get());
    bool ranOnMain = false;
    // Runs while the main thread is inside the wait below, so a wait that merely blocked would
    // never return.
    queue->addOperation([&] { ranOnMain = isMainThread(); });
    queue->waitUntilAllOperationsAreFinished();  // turns the main loop meanwhile
    EXPECT_TRUE(ranOnMain);
}

TEST(OperationQueueTest, PriorityIsKept)
{
    auto queue = make<OperationQueue>();
    EXPECT_EQ(queue->priority(), QueuePriority::standard);
    queue->setPriority(QueuePriority::low);
    EXPECT_EQ(queue->priority(), QueuePriority::low);
    Semaphore done;
    queue->addOperation([&] { done.signal(); });
    // A low priority may delay the operation but must not keep it from running.
    EXPECT_TRUE(done.waitFor(kSafetyLimit));
}

}  // namespace
