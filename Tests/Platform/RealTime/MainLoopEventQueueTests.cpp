#include "Platform/RealTime/MainLoopEventQueue.h"

#include "Platform/RealTime/AudioThreadScope.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"
#include "Support/MainLoopWaiter.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using qbtest::MainLoopWaiter;

struct RenderEvent {
    enum class Kind : std::uint8_t { reachedEnd, underrun } kind;
    std::int64_t frame;
};

TEST(MainLoopEventQueueTest, CarriesEventsFromARenderThreadToTheMainLoopInOrderWithoutAllocating)
{
    constexpr int kRounds = 20;
    constexpr int kPerRound = 24;   // under the capacity: nothing is dropped
    std::vector<RenderEvent> received;
    received.reserve(kRounds * kPerRound);
    std::atomic<int> handed{0};
    platform::rt::MainLoopEventQueue<RenderEvent, 32> queue([&](const RenderEvent& event) {
        EXPECT_TRUE(platform::isMainThread());
        received.push_back(event);
        handed.fetch_add(1, std::memory_order_release);
    });

    const qbtest::AllocationCounter allocations;
    std::atomic<bool> failedPost{false};
    std::thread render([&] {
        const platform::rt::AudioThreadScope audioThread;
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kPerRound; ++i) {
                const auto kind = i % 2 ? RenderEvent::Kind::underrun : RenderEvent::Kind::reachedEnd;
                if (!queue.post({kind, std::int64_t(round * kPerRound + i)})) failedPost = true;
            }
            // Each round starts once the main loop has drained the last, so the doorbell is
            // rung and answered many times over.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (handed.load(std::memory_order_acquire) < (round + 1) * kPerRound &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    });
    const bool all = MainLoopWaiter::runUntil([&] { return handed.load() == kRounds * kPerRound; });
    render.join();

    ASSERT_TRUE(all);
    EXPECT_FALSE(failedPost);
    EXPECT_EQ(allocations.count(), 0u);   // the render thread's posts allocate nothing
    EXPECT_EQ(queue.droppedCount(), 0u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        ASSERT_EQ(received[i].frame, std::int64_t(i));
        EXPECT_EQ(received[i].kind, i % 2 ? RenderEvent::Kind::underrun : RenderEvent::Kind::reachedEnd);
    }
}

TEST(MainLoopEventQueueTest, AFullQueueDropsAndCountsTheNewestEvents)
{
    std::vector<std::int64_t> received;
    platform::rt::MainLoopEventQueue<RenderEvent, 8> queue(
        [&](const RenderEvent& event) { received.push_back(event.frame); });
    int refused = 0;
    std::thread render([&] {
        const platform::rt::AudioThreadScope audioThread;
        for (std::int64_t frame = 0; frame < 11; ++frame)
            if (!queue.post({RenderEvent::Kind::underrun, frame})) ++refused;
    });
    render.join();   // the main loop has not turned: the queue is full after eight
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(queue.droppedCount(), 3u);

    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return received.size() == 8; }));
    EXPECT_EQ(received, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Drained, the queue takes events again; the count keeps what was lost.
    EXPECT_TRUE(queue.post({RenderEvent::Kind::reachedEnd, 42}));
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return received.size() == 9; }));
    EXPECT_EQ(received.back(), 42);
    EXPECT_EQ(queue.droppedCount(), 3u);
}

TEST(MainLoopEventQueueTest, AHandlerThatDestroysTheQueueGetsNoFurtherEvents)
{
    using Queue = platform::rt::MainLoopEventQueue<RenderEvent, 8>;
    int handled = 0;
    std::unique_ptr<Queue> queue;
    queue = std::make_unique<Queue>([&](const RenderEvent&) {
        ++handled;
        queue.reset();   // as an owner does that goes away on its first event
    });
    for (std::int64_t frame = 0; frame < 3; ++frame) EXPECT_TRUE(queue->post({RenderEvent::Kind::reachedEnd, frame}));
    EXPECT_TRUE(MainLoopWaiter::runUntil([&] { return !queue; }));
    MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(handled, 1);
}

TEST(MainLoopEventQueueTest, NoEventIsHandedOverAfterTheQueueIsGone)
{
    int handled = 0;
    int witnessed = 0;
    platform::rt::MainLoopEventQueue<RenderEvent, 8> witness([&](const RenderEvent&) { ++witnessed; });
    {
        platform::rt::MainLoopEventQueue<RenderEvent, 8> queue([&](const RenderEvent&) { ++handled; });
        EXPECT_TRUE(queue.post({RenderEvent::Kind::reachedEnd, 1}));
    }
    // A queue that lives on rings its doorbell too: once its event is handed over, the loop has
    // looked at every doorbell, the gone queue's among them had it stayed.
    EXPECT_TRUE(witness.post({RenderEvent::Kind::reachedEnd, 2}));
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return witnessed == 1; }));
    EXPECT_EQ(handled, 0);
}

}  // namespace
