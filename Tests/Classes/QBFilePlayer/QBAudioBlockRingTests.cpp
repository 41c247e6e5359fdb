#include "Classes/QBFilePlayer/QBAudioBlockRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kFrames = 64;
constexpr std::size_t kBlocks = 3;

// `readerCount` reader threads, each taking every block of `ring` in order: reader `reader`
// calls `take(reader, block, buffers, frames)` before it lets the block go.
template <typename Take>
std::vector<std::thread> startReaders(QBAudioBlockRing& ring, std::size_t readerCount, Take take)
{
    std::vector<std::thread> readers;
    for (std::size_t reader = 0; reader < readerCount; ++reader)
        readers.emplace_back([&ring, take, reader] {
            platform::AudioBuffers buffers;
            std::uint32_t frames = 0;
            for (std::uint64_t block = 0; ring.read(block, buffers, frames); ++block) {
                take(reader, block, buffers, frames);
                ring.release(block);
            }
        });
    return readers;
}

// Every reader sees every block, in order and as written, while the writer never gets more
// than the ring ahead of the slowest reader.
TEST(QBAudioBlockRingTest, EveryReaderTakesEveryBlockInOrderAndTheWriterStaysAtMostTheRingAhead)
{
    constexpr std::size_t kReaders = 3;
    constexpr std::uint64_t kTotal = 200;
    QBAudioBlockRing ring(2, kFrames, kBlocks, kReaders);
    std::vector<std::atomic<std::uint64_t>> releasedCounts(kReaders);
    std::vector<std::vector<float>> seen(kReaders);
    std::vector<std::thread> readers = startReaders(
        ring, kReaders, [&](std::size_t reader, std::uint64_t block, platform::AudioBuffers& buffers, std::uint32_t frames) {
            // Each reader its own pace, the last one slowest.
            for (std::size_t spin = 0; spin < reader; ++spin)
                std::this_thread::yield();
            seen[reader].push_back(buffers.channel(1)[frames - 1] + static_cast<float>(frames) * 1000.0f);
            releasedCounts[reader].store(block + 1, std::memory_order_release);
        });
    bool neverAhead = true;
    for (std::uint64_t block = 0; block < kTotal; ++block) {
        platform::AudioBufferStorage& storage = ring.storageFor(block);
        for (const auto& count : releasedCounts)
            neverAhead = neverAhead && count.load(std::memory_order_acquire) + kBlocks >= block + 1;
        const auto frames = static_cast<std::uint32_t>(1 + block % kFrames);
        storage.sized(frames).channel(1)[frames - 1] = static_cast<float>(block);
        ring.publish(block, frames);
    }
    ring.close();
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_TRUE(neverAhead);
    std::vector<float> expected;
    for (std::uint64_t block = 0; block < kTotal; ++block)
        expected.push_back(static_cast<float>(block) + static_cast<float>(1 + block % kFrames) * 1000.0f);
    for (const std::vector<float>& blocks : seen)
        EXPECT_EQ(blocks, expected);
    EXPECT_TRUE(ring.isReleased(kTotal - 1));
}

TEST(QBAudioBlockRingTest, ABlockIsReleasedOnlyWhenEveryReaderHasLetGoOfIt)
{
    QBAudioBlockRing ring(2, kFrames, kBlocks, 2);
    ring.storageFor(0);
    ring.publish(0, kFrames);
    platform::AudioBuffers buffers;
    std::uint32_t frames = 0;
    ASSERT_TRUE(ring.read(0, buffers, frames));
    EXPECT_EQ(frames, kFrames);
    EXPECT_FALSE(ring.isReleased(0));
    ring.release(0);
    EXPECT_FALSE(ring.isReleased(0)) << "one reader still holds it";
    ring.release(0);
    EXPECT_TRUE(ring.isReleased(0));

    // Without readers a block is released as it is published.
    QBAudioBlockRing unread(2, kFrames, kBlocks, 0);
    for (std::uint64_t block = 0; block < 2 * kBlocks; ++block) {
        unread.storageFor(block);
        unread.publish(block, kFrames);
        EXPECT_TRUE(unread.isReleased(block));
    }
}

TEST(QBAudioBlockRingTest, TheWriterWaitsForTheStorageAReaderStillHolds)
{
    QBAudioBlockRing ring(1, kFrames, kBlocks, 1);
    for (std::uint64_t block = 0; block < kBlocks; ++block) {
        ring.storageFor(block);
        ring.publish(block, kFrames);
    }
    std::atomic<bool> gotStorage{false};
    std::thread writer([&] {
        ring.storageFor(kBlocks);  // the storage of block 0
        gotStorage = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(gotStorage.load()) << "block 0 is not read yet";
    platform::AudioBuffers buffers;
    std::uint32_t frames = 0;
    ASSERT_TRUE(ring.read(0, buffers, frames));
    ring.release(0);
    writer.join();
    EXPECT_TRUE(gotStorage.load());
}

TEST(QBAudioBlockRingTest, ClosingEndsTheReadersOnceTheyHaveReadEveryPublishedBlock)
{
    QBAudioBlockRing ring(2, kFrames, kBlocks, 1);
    std::vector<std::uint32_t> framesSeen;
    std::thread reader([&] {
        platform::AudioBuffers buffers;
        std::uint32_t frames = 0;
        for (std::uint64_t block = 0; ring.read(block, buffers, frames); ++block) {
            framesSeen.push_back(frames);
            ring.release(block);
        }
    });
    for (std::uint32_t block = 0; block < 2; ++block) {
        ring.storageFor(block);
        ring.publish(block, 10 + block);
    }
    ring.close();  // the reader may be waiting for the third block, or not have started
    reader.join();
    EXPECT_EQ(framesSeen, (std::vector<std::uint32_t>{10, 11}));
    platform::AudioBuffers buffers;
    std::uint32_t frames = 0;
    EXPECT_FALSE(ring.read(2, buffers, frames));
}

// Idle threads wait long for a processor under load: a reader that has caught up is woken for
// a batch of blocks, or when the writer asks the readers to catch up, or closes the ring.
TEST(QBAudioBlockRingTest, AReaderThatCaughtUpWaitsForABatchUnlessAskedToCatchUp)
{
    QBAudioBlockRing ring(1, kFrames, 4, 1, 2);
    std::atomic<int> blocksRead{0};
    std::thread reader([&] {
        platform::AudioBuffers buffers;
        std::uint32_t frames = 0;
        for (std::uint64_t block = 0; ring.read(block, buffers, frames); ++block) {
            ++blocksRead;  // before the release the test waits for
            ring.release(block);
        }
    });
    ring.storageFor(0);
    ring.publish(0, kFrames);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(blocksRead.load(), 0) << "one block is not a batch";
    ring.letReadersCatchUp();
    ring.waitUntilReleased(0);
    EXPECT_EQ(blocksRead.load(), 1);
    for (std::uint64_t block = 1; block < 3; ++block) {
        ring.storageFor(block);
        ring.publish(block, kFrames);
    }
    ring.waitUntilReleased(1);  // blocks 1 and 2 make a batch
    ring.close();
    reader.join();
    EXPECT_EQ(blocksRead.load(), 3);
}

// Readers at their own paces, woken only when a batch is complete, each at another block of
// it, still take every block in order: none waits for a wake that never comes, also when the
// writer makes them catch up now and then, as a pause does.
TEST(QBAudioBlockRingTest, ReadersWokenByBatchesTakeEveryBlockWhereverEachOneStands)
{
    constexpr std::size_t kReaders = 3;
    constexpr std::size_t kBatch = 4;
    constexpr std::uint64_t kTotal = 403;  // the last batch is not whole
    QBAudioBlockRing ring(1, kFrames, 2 * kBatch, kReaders, kBatch);
    std::vector<std::vector<float>> seen(kReaders);
    std::vector<std::thread> readers = startReaders(
        ring, kReaders, [&](std::size_t reader, std::uint64_t block, platform::AudioBuffers& buffers, std::uint32_t) {
            for (std::size_t spin = 0; spin < reader * (block % 3); ++spin)
                std::this_thread::yield();
            seen[reader].push_back(buffers.channel(0)[0]);
        });
    for (std::uint64_t block = 0; block < kTotal; ++block) {
        ring.storageFor(block).sized(kFrames).channel(0)[0] = static_cast<float>(block);
        ring.publish(block, kFrames);
        if (block % 37 == 36) {
            ring.letReadersCatchUp();
            ring.waitUntilReleased(block);
        }
    }
    ring.close();
    for (std::thread& reader : readers)
        reader.join();

    std::vector<float> expected;
    for (std::uint64_t block = 0; block < kTotal; ++block)
        expected.push_back(static_cast<float>(block));
    for (const std::vector<float>& blocks : seen)
        EXPECT_EQ(blocks, expected);
}

}  // namespace
