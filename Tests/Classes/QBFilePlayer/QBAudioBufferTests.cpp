/*
 * Exercises a ring buffer that is written and read in both directions around one play position.
 * Frames go in through a granted write area followed by a commit, and come out through reads that
 * move the play position; trimming then frees the played frames beyond the cache size. The helpers
 * store each frame's file position as its sample, so a value read back tells which file frame it
 * is, whatever its place in the ring. Repositioning either keeps the held span or drops it,
 * depending on the target and the direction.
 */
#include "Classes/QBFilePlayer/QBAudioBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint32_t kDeckLength = 114688;
constexpr std::uint32_t kWrite = 4096;

// Writes `frames` frames whose value is their file position, in the given direction.
void writeFileFrames(QBAudioBuffer& buffer, std::uint32_t frames, bool reverse)
{
    while (frames > 0) {
        std::uint32_t n = std::min(frames, kWrite);
        // A reverse block ends where the held span begins, so its first frame lies n before the
        // next read position: 300 frames before position 1000 start at 700. Within the block the
        // frames still run in file order.
        const std::int64_t first = reverse ? buffer.nextFileReadPosition(true) - n : buffer.nextFileReadPosition(false);
        const auto area = buffer.writePointerWithNumFramesAvailableToWrite(n, reverse);
        // A grant of zero would leave the remaining count unchanged and the loop would never end,
        // so the helper gives up here.
        ASSERT_GT(n, 0u);
        for (std::uint32_t i = 0; i < n; ++i) area[0][i] = area[1][i] = float(first + i);
        buffer.didWriteNumFrames(n, reverse);
        frames -= n;
    }
}

// Plays `frames` frames forwards, in 512-frame reads.
void play(QBAudioBuffer& buffer, std::uint32_t frames)
{
    std::vector<float> left(512), right(512);
    float* channels[2] = {left.data(), right.data()};
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, 512u);
        ASSERT_EQ(buffer.readNumFrames(n, channels, false), n);
        frames -= n;
    }
}

TEST(QBAudioBufferTest, NewDeckBufferGrants27WritesOf4096)
{
    QBAudioBuffer buffer(kDeckLength, kWrite, false);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.maxCacheSize(), 55296u);
    // The ring holds 28 blocks of 4096 but grants only 27, which is 110592 frames; one block stays
    // free. The cache size of 55296 is half of those 110592.
    for (int i = 0; i < 27; ++i) {
        std::uint32_t n = kWrite;
        buffer.writePointerWithNumFramesAvailableToWrite(n, false);
        ASSERT_EQ(n, kWrite) << i;
        buffer.didWriteNumFrames(n, false);
    }
    EXPECT_EQ(buffer.numFramesAvailableToWrite(false), 0u);
    EXPECT_EQ(buffer.numFramesAvailableToRead(false), 110592u);
}

struct TrimCase {
    std::uint32_t played;
    std::uint32_t keptForwardBuffer;
    std::uint32_t keptForwardOnly;
};
class QBAudioBufferTrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(QBAudioBufferTrimTest, TrimmingKeepsAtMostTheCacheSizeBehindThePlayPosition)
{
    for (const bool forwardOnly : {false, true}) {
        QBAudioBuffer buffer(kDeckLength, kWrite, forwardOnly);
        writeFileFrames(buffer, 110592, false);
        play(buffer, GetParam().played);
        buffer.truncateCache(false);
        EXPECT_EQ(buffer.numFramesCached(false), forwardOnly ? GetParam().keptForwardOnly : GetParam().keptForwardBuffer);
        EXPECT_EQ(buffer.currentFilePositionOfReadOffset(), GetParam().played);
    }
}

// After 50000 played frames all of them fit into the cache of 55296; after 60000 only the newest
// 55296 stay. A forward-only buffer keeps none in either case.
INSTANTIATE_TEST_SUITE_P(Table, QBAudioBufferTrimTest,
                         ::testing::Values(TrimCase{50000, 50000, 0}, TrimCase{60000, 55296, 0}));

TEST(QBAudioBufferTest, ReverseReadClearsAllAndCopiesThePrecedingFramesInFileOrder)
{
    QBAudioBuffer buffer(kDeckLength, kWrite, false);
    buffer.resetBufferWithFilePosition(1000, false);
    writeFileFrames(buffer, 300, true);   // frames 700 … 999 precede the position
    // The 7.0 stands for stale data: only 300 of the 512 frames asked for exist, and the rest has
    // to come back as zero.
    std::vector<float> left(512, 7.0f), right(512, 7.0f);
    float* channels[2] = {left.data(), right.data()};
    EXPECT_EQ(buffer.readNumFrames(512, channels, true), 300u);
    EXPECT_EQ(left[0], 700.0f);
    EXPECT_EQ(left[299], 999.0f);
    EXPECT_EQ(left[300], 0.0f);
    EXPECT_EQ(right[511], 0.0f);
    EXPECT_EQ(buffer.currentFilePositionOfReadOffset(), 700);
}

TEST(QBAudioBufferTest, RepositioningAtTheEdgesDependsOnTheDirection)
{
    for (const bool reverse : {false, true}) {
        QBAudioBuffer buffer(kDeckLength, kWrite, false);
        writeFileFrames(buffer, 8192, false);   // frames 0 … 8191
        // Position 8192 is one past the last held frame. Going backwards the 8192 frames before it
        // are still useful and stay; going forwards nothing held lies ahead, and nothing remains
        // readable behind it either.
        buffer.resetBufferWithFilePosition(8192, reverse);
        EXPECT_EQ(buffer.numFramesAvailableToRead(true), reverse ? 8192u : 0u) << reverse;
    }
    for (const bool reverse : {false, true}) {
        QBAudioBuffer buffer(kDeckLength, kWrite, false);
        writeFileFrames(buffer, 8192, false);
        play(buffer, 1024);
        // At frame 0 the roles are swapped: forwards the whole span lies ahead and is kept,
        // backwards none of it can be played. The 1024 frames played before make this a real move.
        buffer.resetBufferWithFilePosition(0, reverse);
        EXPECT_EQ(buffer.numFramesAvailableToRead(false), reverse ? 0u : 8192u) << reverse;
    }
}

TEST(QBAudioBufferTest, JumpInsideTheSpanKeepsTheFrames)
{
    QBAudioBuffer buffer(kDeckLength, kWrite, false);
    writeFileFrames(buffer, 20000, false);
    play(buffer, 10000);
    buffer.resetBufferWithFilePosition(4000, false);
    std::vector<float> left(4), right(4);
    float* channels[2] = {left.data(), right.data()};
    ASSERT_EQ(buffer.readNumFrames(4, channels, false), 4u);
    EXPECT_EQ(left[0], 4000.0f);
    // The next file read still starts at 20000, so the jump back to 4000 only moved the play
    // position; a dropped span would have to be read again from the target.
    EXPECT_EQ(buffer.nextFileReadPosition(false), 20000);
}

TEST(QBAudioBufferTest, AdvanceByThePlayableCountIsRefused)
{
    QBAudioBuffer buffer(kDeckLength, kWrite, false);
    writeFileFrames(buffer, 1000, false);
    // Skipping exactly as many frames as are playable is refused and moves nothing, while one
    // frame less is accepted.
    EXPECT_FALSE(buffer.advanceReadOffsetByNumFrames(1000, false));
    EXPECT_EQ(buffer.currentFilePositionOfReadOffset(), 0);
    EXPECT_TRUE(buffer.advanceReadOffsetByNumFrames(999, false));
    EXPECT_EQ(buffer.currentFilePositionOfReadOffset(), 999);
}

TEST(QBAudioBufferTest, ReverseWriteWrapsAroundTheRingStart)
{
    // Bring Lo to ring index 1,000: play 1,000 frames of a forward-only buffer and trim.
    QBAudioBuffer ring(kDeckLength, kWrite, true);
    ring.resetBufferWithFilePosition(10000, false);
    writeFileFrames(ring, 1000, false);          // ring 0 … 999 hold 10000 … 10999
    play(ring, 1000);
    ring.truncateCache(false);                   // Lo = R = Hi = 1000
    ring.resetBufferWithFilePosition(11000, true);
    // Going back 4096 frames from ring index 1000 uses the 1000 places at the ring's start and
    // then 3096 at its end. The read has to join both parts in file order.
    writeFileFrames(ring, 4096, true);           // 6904 … 10999
    EXPECT_EQ(ring.numFramesAvailableToRead(true), 4096u);
    std::vector<float> left(4096), right(4096);
    float* channels[2] = {left.data(), right.data()};
    ASSERT_EQ(ring.readNumFrames(4096, channels, true), 4096u);
    EXPECT_EQ(left[0], 6904.0f);
    EXPECT_EQ(left[3095], 9999.0f);              // the last of the 3,096 at the ring's end
    EXPECT_EQ(left[3096], 10000.0f);             // the first of the 1,000 at its start
}

TEST(QBAudioBufferTest, ForwardOnlyBufferKeepsAcceptingWritesOncePlayedEmpty)
{
    QBAudioBuffer buffer(24576, kWrite, true);
    writeFileFrames(buffer, 20480, false);
    play(buffer, 20480);
    buffer.truncateCache(false);
    // This ring has six blocks of 4096 and, with one kept free, takes five, or 20480 frames. Once
    // everything is played and trimmed, the full 20480 are on offer again.
    EXPECT_EQ(buffer.numFramesAvailableToWrite(false), 20480u);
    writeFileFrames(buffer, 4096, false);
    EXPECT_EQ(buffer.numFramesAvailableToRead(false), 4096u);
    EXPECT_EQ(buffer.nextFileReadPosition(false), 24576);
}

}  // namespace
