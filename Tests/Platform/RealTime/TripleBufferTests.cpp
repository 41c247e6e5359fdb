/*
 * Checks a buffer that hands the newest value from one writer to one reader and lets older ones be
 * skipped. The writer fills writeSlot and then calls publish; the reader's slot changes only
 * through takeLatest. Arrays filled with a single number make a mix of two writes visible.
 */
#include "Platform/RealTime/TripleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace {

using Levels = std::array<std::int64_t, 8>;

Levels filled(std::int64_t value)
{
    Levels levels;
    levels.fill(value);
    return levels;
}

TEST(TripleBufferTest, ReaderKeepsItsValueUntilItTakesTheNewestPublished)
{
    platform::rt::TripleBuffer<Levels> buffer(filled(1));
    EXPECT_FALSE(buffer.takeLatest());   // nothing published yet
    EXPECT_EQ(buffer.readSlot()[0], 1);

    for (std::int64_t value : {2, 3, 4}) {
        buffer.writeSlot() = filled(value);
        buffer.publish();
    }
    EXPECT_EQ(buffer.readSlot()[0], 1);   // published values wait for the reader
    EXPECT_TRUE(buffer.takeLatest());
    EXPECT_EQ(buffer.readSlot(), filled(4));   // the ones in between were skipped
    EXPECT_FALSE(buffer.takeLatest());
    EXPECT_EQ(buffer.readSlot(), filled(4));
}

TEST(TripleBufferTest, ConcurrentReaderNeverSeesATornOrOlderValue)
{
    platform::rt::TripleBuffer<Levels> buffer(filled(0));
    constexpr std::int64_t kLast = 200000;
    std::atomic<bool> torn{false};
    std::atomic<bool> backwards{false};
    std::thread reader([&] {
        std::int64_t previous = 0;
        // The loop can end although values are skipped, because nothing is published after kLast
        // to replace it.
        while (previous != kLast) {
            // The answer is ignored: with nothing new the same slot is read again, so an equal
            // value passes and only a smaller one counts as backwards.
            buffer.takeLatest();
            const Levels& seen = buffer.readSlot();
            for (std::int64_t value : seen)
                if (value != seen[0]) torn = true;
            if (seen[0] < previous) backwards = true;
            previous = seen[0];
        }
    });
    for (std::int64_t value = 1; value <= kLast; ++value) {
        buffer.writeSlot() = filled(value);
        buffer.publish();
    }
    reader.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(backwards);
}

}  // namespace
