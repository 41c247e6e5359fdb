#include "Platform/RealTime/RenderSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct Owned {
    std::int64_t value;
};

TEST(RenderSnapshotTest, AChangePublishesAndARefusedChangeKeepsTheValue)
{
    platform::rt::RenderSnapshot<std::int64_t> snapshot(5);
    EXPECT_TRUE(snapshot.update([](std::int64_t& value) {
        value += 2;
        return true;
    }));
    EXPECT_FALSE(snapshot.update([](std::int64_t& value) {
        value = 100;   // edits a copy that is thrown away
        return false;
    }));
    EXPECT_EQ(snapshot.value(), 7);
    const platform::rt::RenderSnapshot<std::int64_t>::Reading reading(snapshot);
    EXPECT_EQ(*reading, 7);
}

// The writer frees what it replaced as soon as `update` returns; a reader still using it would
// read freed memory (which AddressSanitizer reports) or a poisoned value.
TEST(RenderSnapshotTest, WhatAChangeReplacedIsNoLongerReadOnceItReturns)
{
    platform::rt::RenderSnapshot<Owned*> snapshot(new Owned{0});
    std::atomic<bool> done{false};
    std::atomic<bool> sawFreed{false};
    std::atomic<std::uint64_t> cycles{0};
    std::thread renderThread([&] {
        while (!done.load(std::memory_order_acquire)) {
            const platform::rt::RenderSnapshot<Owned*>::Reading reading(snapshot);
            const std::int64_t first = (*reading)->value;
            for (int i = 0; i < 100; ++i)
                if ((*reading)->value != first || first < 0) sawFreed = true;
            cycles.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (std::int64_t value = 1; value <= 2000 || cycles.load() < 1000; ++value) {
        Owned* previous = snapshot.value();
        snapshot.update([&](Owned*& current) {
            current = new Owned{value};
            return true;
        });
        previous->value = -1;   // poisoned, then freed
        delete previous;
    }
    done = true;
    renderThread.join();
    delete snapshot.value();
    EXPECT_FALSE(sawFreed);
}

}  // namespace
