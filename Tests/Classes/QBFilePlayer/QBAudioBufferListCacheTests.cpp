/*
 * Checks a cached window of decoded audio. The owner decodes into the cache's own buffer list,
 * then records how many frames it holds and from which file position; later counts and copies are
 * answered against that half-open window. Each sample carries its file position, negated on the
 * right channel, so a copied value shows both the frame and the channel it came from.
 */
#include "Classes/QBFilePlayer/QBAudioBufferListCache.h"

#include <gtest/gtest.h>

namespace {

class QBAudioBufferListCacheTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kStart = 74520;
    static constexpr std::uint32_t kSize = 24576;
    QBAudioBufferListCache cache{kSize};

    void SetUp() override
    {
        // As the owner does: decode into the list, then record what it holds.
        platform::AudioBuffers& list = cache.audioBufferlist();
        // The positions stay below 2^24, so a float holds each one exactly and the copies can be
        // compared with equality.
        for (std::uint32_t c = 0; c < list.count(); ++c)
            for (std::uint32_t i = 0; i < kSize; ++i) list.channel(c)[i] = float(kStart + i) * (c == 0 ? 1.0f : -1.0f);
        cache.didReadNumFramesAtPosition(kSize, kStart);
    }
};

TEST(QBAudioBufferListCacheNewTest, StartsEmptyWithAZeroFilledTwoChannelList)
{
    QBAudioBufferListCache cache(1024);
    EXPECT_EQ(cache.size(), 1024u);
    EXPECT_EQ(cache.audioBufferlist().count(), 2u);
    EXPECT_EQ(cache.audioBufferlist().channel(1)[1023], 0.0f);
    EXPECT_EQ(cache.numFramesAvailableToReadAtPosition(0), 0);
}

struct AvailableCase {
    std::int64_t position;
    std::int64_t available;
};
class QBAudioBufferListCacheAvailableTest : public QBAudioBufferListCacheTest,
                                            public ::testing::WithParamInterface<AvailableCase> {};

TEST_P(QBAudioBufferListCacheAvailableTest, CountsTheFramesHeldFromAPosition)
{
    EXPECT_EQ(cache.numFramesAvailableToReadAtPosition(GetParam().position), GetParam().available);
}

// The window ends at 74520 + 24576 = 99096, which is exclusive. From 95000 there are 99096 - 95000
// = 4096 frames left, from 99095 just one, and from 99096 none.
INSTANTIATE_TEST_SUITE_P(Table, QBAudioBufferListCacheAvailableTest,
                         ::testing::Values(AvailableCase{95000, 4096}, AvailableCase{99096, 0},
                                           AvailableCase{74519, 0}, AvailableCase{74520, 24576},
                                           AvailableCase{99095, 1}, AvailableCase{-5, 0}));

TEST_F(QBAudioBufferListCacheTest, CopyServesTheHeldFramesOfThePosition)
{
    platform::AudioBufferStorage storage(2, 8192);
    platform::AudioBuffers destination = storage.sized(8192);
    std::uint32_t frames = 8192;
    // The count goes in as the 8192 frames wanted and comes back as the 4096 held; the
    // destination's frame count shrinks with it.
    cache.copyFromCachedPositionNumFramesIntoDestinationBuffer(95000, frames, destination);
    EXPECT_EQ(frames, 4096u);
    EXPECT_EQ(destination.frameCount(), 4096u);
    EXPECT_EQ(destination.channel(0)[0], 95000.0f);
    EXPECT_EQ(destination.channel(1)[4095], -99095.0f);
}

TEST_F(QBAudioBufferListCacheTest, CopyOutsideTheWindowLeavesTheDestinationUntouched)
{
    platform::AudioBufferStorage storage(2, 16);
    platform::AudioBuffers destination = storage.sized(16);
    destination.channel(0)[0] = 3.0f;
    std::uint32_t frames = 16;
    cache.copyFromCachedPositionNumFramesIntoDestinationBuffer(74519, frames, destination);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(destination.frameCount(), 16u);
    EXPECT_EQ(destination.channel(0)[0], 3.0f);
}

TEST_F(QBAudioBufferListCacheTest, RecordedCountNeverExceedsTheCapacity)
{
    // The report exceeds the capacity by 1000 frames and is cut to 24576, so position 24576
    // already lies outside the window.
    cache.didReadNumFramesAtPosition(kSize + 1000, 0);
    EXPECT_EQ(cache.numFramesAvailableToReadAtPosition(0), kSize);
    EXPECT_EQ(cache.numFramesAvailableToReadAtPosition(kSize), 0);
}

}  // namespace
