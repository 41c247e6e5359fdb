/*
 * Checks an operation whose flags are driven through setExecuting: true marks it running, false
 * ends it for good. A table replays sequences of calls on a bare operation without a queue.
 * Another test lets a queue run one that ends on a second thread, and the last listens to the
 * notices the calls send.
 */
#include "Pellucor/model/VQCOperation.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

/// Finishes from another thread, as work that ends in a callback does.
class CallbackOperation : public VQCOperation {
public:
    void main() override
    {
        // Set before the thread starts, so that the thread's false comes second; the other way
        // round the operation would already be over when this call came.
        setExecuting(true);
        // The thread is detached and nothing joins it, so it holds its own reference to the
        // operation until its call has returned.
        std::thread([self = retained(this)] { self->setExecuting(false); }).detach();
    }
};

struct StateCase {
    const char* name;
    std::vector<bool> calls;
    bool executing;
    bool finished;
};

class VQCOperationStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(VQCOperationStateTest, ExecutingAndFinishedFollowSetExecuting)
{
    const auto operation = make<VQCOperation>();
    for (const bool flag : GetParam().calls) operation->setExecuting(flag);
    EXPECT_EQ(operation->isExecuting(), GetParam().executing);
    EXPECT_EQ(operation->isFinished(), GetParam().finished);
    EXPECT_TRUE(operation->isConcurrent());
}

// {false} alone finishes an operation that never ran, and in {true, false, true} the last call
// changes nothing: executing stays false and finished stays true.
INSTANTIATE_TEST_SUITE_P(Table, VQCOperationStateTest,
                         ::testing::Values(StateCase{"Fresh", {}, false, false}, StateCase{"Started", {true}, true, false},
                                           StateCase{"Ended", {true, false}, false, true},
                                           StateCase{"CancelledBeforeWork", {false}, false, true},
                                           StateCase{"NoRestartAfterTheEnd", {true, false, true}, false, true}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(VQCOperationTest, AQueueWaitsForTheOperationToSayItHasFinished)
{
    const auto queue = make<OperationQueue>();
    const auto operation = make<CallbackOperation>();
    queue->addOperation(operation);
    operation->waitUntilFinished();
    EXPECT_TRUE(operation->isFinished());
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(VQCOperationTest, ObserversHearExecutingAndFinished)
{
    const auto operation = make<VQCOperation>();
    // Declared before the observations, and so destroyed after them, because their blocks write to
    // it.
    std::vector<std::string> heard;
    const Observation executing = operation->observe(Operation::kIsExecuting.name(), Observe::none,
                                                     [&](const Change&) { heard.push_back("isExecuting"); });
    const Observation finished = operation->observe(Operation::kIsFinished.name(), Observe::none,
                                                    [&](const Change&) { heard.push_back("isFinished"); });
    // Either call announces both flags, the executing one first.
    operation->setExecuting(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"isExecuting", "isFinished"}));
    operation->setExecuting(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"isExecuting", "isFinished", "isExecuting", "isFinished"}));
}

}  // namespace
