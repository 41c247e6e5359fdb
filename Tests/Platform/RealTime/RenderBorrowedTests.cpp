#include "Platform/RealTime/RenderBorrowed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace {

// Counts the live objects and poisons its value as it goes, so that a borrower still reading
// it sees the poison (or AddressSanitizer the freed memory).
struct Tracked {
    explicit Tracked(std::int64_t v, std::atomic<int>& alive) : value(v), live(alive) { live.fetch_add(1); }
    ~Tracked()
    {
        value.store(-1, std::memory_order_relaxed);
        live.fetch_sub(1);
    }
    std::atomic<std::int64_t> value;
    std::atomic<int>& live;
};

TEST(RenderBorrowedTest, TheOwnerSeesWhatItPublishedAndTheLastObjectGoesWithTheHolder)
{
    std::atomic<int> alive{0};
    {
        platform::rt::RenderEpoch epoch;
        platform::rt::RenderBorrowed<Tracked> borrowed(epoch, std::make_unique<Tracked>(1, alive));
        EXPECT_EQ(borrowed.current()->value.load(), 1);
        borrowed.replace(std::make_unique<Tracked>(2, alive));
        EXPECT_EQ(alive.load(), 1) << "the replaced object is freed by replace";
        {
            const platform::rt::RenderEpoch::Cycle cycle(epoch);
            EXPECT_EQ(borrowed.borrow()->value.load(), 2);
        }
        borrowed.replace(nullptr);
        EXPECT_EQ(borrowed.current(), nullptr);
        EXPECT_EQ(alive.load(), 0);
        borrowed.replace(std::make_unique<Tracked>(3, alive));
    }
    EXPECT_EQ(alive.load(), 0);
}

// The owner replaces the object again and again while a render thread borrows it in cycles:
// what a cycle borrowed is never freed before the cycle ends, and nothing leaks.
TEST(RenderBorrowedTest, ABorrowedObjectOutlivesTheCycleThatBorrowedIt)
{
    std::atomic<int> alive{0};
    platform::rt::RenderEpoch epoch;
    auto borrowed = std::make_unique<platform::rt::RenderBorrowed<Tracked>>(epoch, std::make_unique<Tracked>(0, alive));
    std::atomic<bool> done{false};
    std::atomic<bool> sawFreed{false};
    std::atomic<std::uint64_t> cycles{0};
    std::thread renderThread([&] {
        while (!done.load(std::memory_order_acquire)) {
            const platform::rt::RenderEpoch::Cycle cycle(epoch);
            if (const Tracked* object = borrowed->borrow()) {
                const std::int64_t first = object->value.load(std::memory_order_relaxed);
                for (int i = 0; i < 100; ++i)
                    if (object->value.load(std::memory_order_relaxed) != first || first < 0) sawFreed = true;
            }
            cycles.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (std::int64_t value = 1; value <= 2000 || cycles.load() < 1000; ++value)
        borrowed->replace(value % 7 == 0 ? nullptr : std::make_unique<Tracked>(value, alive));
    done = true;
    renderThread.join();
    EXPECT_FALSE(sawFreed);
    EXPECT_LE(alive.load(), 1);
    borrowed.reset();
    EXPECT_EQ(alive.load(), 0);
}

}  // namespace
