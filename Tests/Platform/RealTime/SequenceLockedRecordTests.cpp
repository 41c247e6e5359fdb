#include "Platform/RealTime/SequenceLockedRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A request record as a player publishes it: a flag, a counter and frames.
struct Requests {
    bool isPlaying = false;
    std::int32_t jumpCount = 0;
    std::int64_t startFrame = 0;

    friend bool operator==(const Requests&, const Requests&) = default;
};

TEST(SequenceLockedRecordTest, ReadersSeeTheInitialThenTheLastStoredValue)
{
    Requests initial;
    initial.startFrame = 7;
    platform::rt::SequenceLockedRecord<Requests> record(initial);
    EXPECT_EQ(record.load().startFrame, 7);

    Requests next = initial;
    next.isPlaying = true;
    ++next.jumpCount;
    next.startFrame = 123456789012;
    record.store(next);
    Requests seen;
    ASSERT_TRUE(record.tryLoad(seen));
    EXPECT_EQ(seen, next);
    EXPECT_EQ(seen.startFrame, 123456789012);
}

// Every field of a written record carries the same counter, so a torn copy shows as fields
// that disagree; copies must also never go back in time.
struct Stamped {
    std::int64_t a = 0;
    std::int32_t b = 0;
    std::int64_t c = 0;
    std::int16_t d = 0;
};

TEST(SequenceLockedRecordTest, ConcurrentReadersNeverSeeATornOrOlderRecord)
{
    platform::rt::SequenceLockedRecord<Stamped> record;
    constexpr std::int64_t kWrites = 50000;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<std::int64_t> successfulTryLoads{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            std::int64_t last = 0;
            Stamped seen;
            while (!done.load(std::memory_order_acquire)) {
                const bool whole = record.tryLoad(seen);
                std::this_thread::yield();   // let the writer on, even on one core
                if (!whole) continue;
                successfulTryLoads.fetch_add(1, std::memory_order_relaxed);
                if (seen.b != std::int32_t(seen.a) || seen.c != seen.a * 3 || seen.d != std::int16_t(seen.a) ||
                    seen.a < last)
                    failures.fetch_add(1, std::memory_order_relaxed);
                last = seen.a;
            }
        });
    // Write until the readers have made enough whole copies, leaving them a gap now and then
    // so that the test does not depend on how the threads are scheduled.
    std::int64_t i = 0;
    while (i < kWrites || successfulTryLoads.load(std::memory_order_relaxed) < 1000) {
        ++i;
        record.store(Stamped{i, std::int32_t(i), i * 3, std::int16_t(i)});
        if (i % 64 == 0) std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    for (std::thread& t : readers) t.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(record.load().a, i);
}

}  // namespace
