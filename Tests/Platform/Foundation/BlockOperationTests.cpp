/*
 * Runs operations that wrap a block and checks their whole life: nothing happens before start, the
 * block can watch its own operation for cancellation, and it is released once it has run. In these
 * tests start runs the block on the calling thread, so the cancellation case needs a second
 * thread.
 */
#include "Platform/Foundation/BlockOperation.h"

#include "Platform/Foundation/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

TEST(BlockOperationTest, RunsItsBlockWhenStarted)
{
    int runs = 0;
    auto operation = make<BlockOperation>([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    operation->start();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->className(), "BlockOperation");
}

TEST(BlockOperationTest, RunningBlockSeesCancellation)
{
    Semaphore started;
    std::atomic<bool> sawCancel = false;
    auto operation = make<BlockOperation>([&](const Operation& self) {
        started.signal();
        const auto limit = std::chrono::steady_clock::now() + 60s;  // only reached when broken
        while (!self.isCancelled() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        sawCancel = self.isCancelled();
    });
    std::thread runner([&] { operation->start(); });
    // Cancelling before the block is running could keep it from running at all, so the test waits
    // for its signal.
    started.wait();
    operation->cancel();
    runner.join();

    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(operation->isFinished());
}

TEST(BlockOperationTest, LetsGoOfWhatTheBlockCapturedOnceItRan)
{
    auto captured = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = captured;
    // Moved in, so the block holds the sole strong reference and watch expires exactly when the
    // block is destroyed.
    auto operation = make<BlockOperation>([captured = std::move(captured)] { EXPECT_EQ(*captured, 7); });
    EXPECT_FALSE(watch.expired());
    operation->start();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
