/*
 * Checks a cache of tagged audio slices that a file reader fills and that is then looked up by
 * file position. A fill stores up to one slice of frames under its tag; a lookup searches the
 * slices for one covering the position and reports its tag, the offset into it and the frames
 * left, and copies are cut to those frames left. The fake reader delivers samples equal to their
 * file frame and counts its reads, which shows both what was cached and whether the reader was
 * used at all.
 */
#include "Classes/QBFilePlayer/QBAudioCache.h"

#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"

#include <vector>

namespace {

// Delivers up to `deliverable` frames whose sample at file frame f is f; counts its reads.
class CountingRampReader final : public DJFileReader {
public:
    bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override
    {
        ++reads;
        // The caller's count is lowered to the deliverable frames, which lets a test imitate a
        // short read or, with zero, a read that yields nothing.
        numFrames = std::min(numFrames, deliverable);
        for (std::uint32_t c = 0; c < buffer.count(); ++c)
            for (std::uint32_t i = 0; i < numFrames; ++i) buffer.channel(c)[i] = float(position + i);
        position += numFrames;
        // The frames are written and the position moves on even when failure is reported, so a
        // read can fail after it has already overwritten the slice's buffer.
        return succeed;
    }
    bool setCurrentFrame(std::int64_t frame) override
    {
        position = frame;
        return true;
    }
    bool setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool) override { return setCurrentFrame(frame); }
    std::int64_t currentFrame() const override { return position; }
    std::int64_t fileFrameCount() const override { return 1'000'000; }
    float sampleRate() const override { return 44100.0f; }
    bool requiresSeekingOffsetFrames() const override { return false; }
    bool isValid() const override { return true; }
    platform::StreamFormat renderFormat() const override { return platform::StreamFormat::render(2); }
    void setRenderFormat(platform::StreamFormat) override {}

    std::int64_t position = 0;
    std::uint32_t deliverable = QBAudioCache::kSliceFrames;
    bool succeed = true;
    int reads = 0;
};

class QBAudioCacheTest : public ::testing::Test {
protected:
    platform::Ref<CountingRampReader> reader = platform::make<CountingRampReader>();
    QBAudioCache cache;

    std::uint32_t fill(std::int64_t position, std::int32_t tag, std::uint32_t frames = QBAudioCache::kSliceFrames)
    {
        reader->deliverable = frames;
        // The reader is placed at the position before the fill, so sample values and cached file
        // positions agree. The refill test places it elsewhere to see that it stays there.
        reader->setCurrentFrame(position);
        return cache.cachePositionWithTagUsingReader(position, tag, *reader);
    }
};

struct SliceFill {
    std::int64_t start;
    std::int32_t tag;
    std::uint32_t frames;
};
struct LookupCase {
    const char* name;
    std::vector<SliceFill> fills;
    std::int64_t position;
    QBCachedAudioSliceInfo expected;
};
class QBAudioCacheLookupTest : public QBAudioCacheTest, public ::testing::WithParamInterface<LookupCase> {};

// When several slices cover a position, the one with the most frames left wins. At 10000 the slice
// from 0 has 16384 - 10000 = 6384 left and the slice from 8000 has 14384, so tag 5 is answered
// with offset 2000. In the tie at 6000 both have 4000 left, and the lower tag 4 wins although it
// was filled after tag 7.
TEST_P(QBAudioCacheLookupTest, FindsTheSliceWithTheMostFramesLeft)
{
    for (const SliceFill& f : GetParam().fills) ASSERT_EQ(fill(f.start, f.tag, f.frames), f.frames);
    const QBCachedAudioSliceInfo info = cache.sliceInfoForPosition(GetParam().position);
    EXPECT_EQ(info.mSliceIndex, GetParam().expected.mSliceIndex);
    EXPECT_EQ(info.mFrameOffset, GetParam().expected.mFrameOffset);
    EXPECT_EQ(info.mNumFramesAvailable, GetParam().expected.mNumFramesAvailable);
    EXPECT_EQ(cache.numFramesAvailableToReadAtPosition(GetParam().position),
              GetParam().expected.mNumFramesAvailable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QBAudioCacheLookupTest,
    ::testing::Values(
        LookupCase{"EmptyCache", {}, 0, {-1, 0, 0}},
        LookupCase{"EndOfSliceIsNotCached", {{1000, 0, 16384}}, 1000 + 16384, {-1, 0, 0}},
        LookupCase{"LastFrameOfSlice", {{1000, 0, 16384}}, 1000 + 16383, {0, 16383, 1}},
        LookupCase{"BeforeSliceStart", {{1000, 0, 16384}}, 999, {-1, 0, 0}},
        LookupCase{"MoreFramesLeftWins", {{0, 2, 16384}, {8000, 5, 16384}}, 10000, {5, 2000, 14384}},
        LookupCase{"TieGoesToLowerTag", {{5000, 7, 5000}, {0, 4, 10000}}, 6000, {4, 6000, 4000}},
        LookupCase{"ShortSliceAtItsStart", {{200, 9, 300}}, 200, {9, 0, 300}}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

struct TagCase {
    std::int32_t tag;
    bool accepted;
};
class QBAudioCacheTagTest : public QBAudioCacheTest, public ::testing::WithParamInterface<TagCase> {};

// Twelve tags exist, 0 to 11. Any other tag gives a count of zero and a log line, and the reader
// is not touched, as its read count of zero shows.
TEST_P(QBAudioCacheTagTest, OnlyTagsZeroToElevenAreFilled)
{
    const platform::LogCapture log;
    const std::uint32_t cached = fill(3000, GetParam().tag);
    if (GetParam().accepted) {
        EXPECT_EQ(cached, QBAudioCache::kSliceFrames);
        EXPECT_EQ(cache.sliceInfoForPosition(3000).mSliceIndex, GetParam().tag);
        EXPECT_FALSE(log.contains("cache tage beyond bounds"));
    } else {
        EXPECT_EQ(cached, 0u);
        EXPECT_EQ(reader->reads, 0);
        EXPECT_EQ(cache.sliceInfoForPosition(3000).mSliceIndex, -1);
        EXPECT_TRUE(log.contains("Warning: cache tage beyond bounds"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, QBAudioCacheTagTest,
                         ::testing::Values(TagCase{0, true}, TagCase{11, true}, TagCase{12, false},
                                           TagCase{-1, false}, TagCase{1000, false}));

TEST_F(QBAudioCacheTest, RefillAtTheHeldPositionAnswersTheStoredCountAndReadsNothing)
{
    ASSERT_EQ(fill(4000, 3, 9000), 9000u);
    // Frame 123 is a marker: a refill that sought or read would move the reader away from it. The
    // answer of 9000 has to come from the slice already held for this tag and position.
    reader->setCurrentFrame(123);
    EXPECT_EQ(cache.cachePositionWithTagUsingReader(4000, 3, *reader), 9000u);
    EXPECT_EQ(reader->reads, 1);
    EXPECT_EQ(reader->position, 123);
}

TEST_F(QBAudioCacheTest, FillThatDeliversNoFramesLeavesTheSliceAsItWas)
{
    ASSERT_EQ(fill(4000, 3), QBAudioCache::kSliceFrames);
    // Nothing was delivered, so the old audio is intact and position 4000 remains valid under tag
    // 3. Compare the failed read below, which has written frames.
    EXPECT_EQ(fill(50000, 3, 0), 0u);
    EXPECT_EQ(cache.sliceInfoForPosition(4000).mSliceIndex, 3);
    EXPECT_EQ(cache.sliceInfoForPosition(50000).mSliceIndex, -1);
}

TEST_F(QBAudioCacheTest, FailedReadThatWroteFramesEmptiesTheSlice)
{
    ASSERT_EQ(fill(4000, 3), QBAudioCache::kSliceFrames);
    reader->succeed = false;
    // The count of 100 comes back although the read failed, so the returned number alone does not
    // tell that anything was cached.
    EXPECT_EQ(fill(50000, 3, 100), 100u);
    EXPECT_EQ(cache.sliceInfoForPosition(4000).mSliceIndex, -1);   // its audio was overwritten
    EXPECT_EQ(cache.sliceInfoForPosition(50000).mSliceIndex, -1);
}

TEST_F(QBAudioCacheTest, CopyIsLimitedToTheFramesLeftInTheSlice)
{
    ASSERT_EQ(fill(10000, 1), QBAudioCache::kSliceFrames);
    platform::AudioBufferStorage storage(2, 1000);
    platform::AudioBuffers destination = storage.sized(1000);
    std::uint32_t frames = 1000;
    // The offset into the slice is 15884, which leaves 16384 - 15884 = 500 of the 1000 frames
    // wanted. Both the count and the destination's length come back as 500.
    cache.copyFromCachedPositionNumFramesIntoDestinationBuffer(10000 + 15884, frames, destination);
    EXPECT_EQ(frames, 500u);
    EXPECT_EQ(destination.frameCount(), 500u);
    EXPECT_EQ(destination.channel(0)[0], float(10000 + 15884));
    EXPECT_EQ(destination.channel(1)[499], float(10000 + 16383));
}

TEST_F(QBAudioCacheTest, CopyAtAnUncachedPositionLeavesTheDestinationUntouched)
{
    ASSERT_EQ(fill(10000, 1), QBAudioCache::kSliceFrames);
    platform::AudioBufferStorage storage(2, 64);
    platform::AudioBuffers destination = storage.sized(64);
    destination.channel(0)[0] = 7.0f;
    std::uint32_t frames = 64;
    cache.copyFromCachedPositionNumFramesIntoDestinationBuffer(9999, frames, destination);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(destination.frameCount(), 64u);
    EXPECT_EQ(destination.channel(0)[0], 7.0f);
}

TEST_F(QBAudioCacheTest, InvalidateEmptiesEverySliceAndTheNextFillReusesItsBuffer)
{
    ASSERT_EQ(fill(0, 0), QBAudioCache::kSliceFrames);
    ASSERT_EQ(fill(70000, 11), QBAudioCache::kSliceFrames);
    // Both slices lose their content but tag 11 keeps its buffer, so the fill at 90000 below runs
    // without an allocation.
    cache.invalidate();
    EXPECT_EQ(cache.sliceInfoForPosition(0).mSliceIndex, -1);
    EXPECT_EQ(cache.sliceInfoForPosition(70000).mSliceIndex, -1);

    const qbtest::AllocationCounter allocations;
    {
        const platform::rt::AudioThreadScope flagged;   // count this thread's allocations
        reader->setCurrentFrame(90000);
        EXPECT_EQ(cache.cachePositionWithTagUsingReader(90000, 11, *reader), QBAudioCache::kSliceFrames);
        EXPECT_EQ(cache.sliceInfoForPosition(90000).mSliceIndex, 11);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

// The counterpart to the refill after an invalidation: a tag never filled before has no buffer
// yet, so its first fill allocates. A fill that must not allocate therefore needs an earlier fill
// of the same tag.
TEST_F(QBAudioCacheTest, FirstFillOfATagAllocatesItsBuffer)
{
    const qbtest::AllocationCounter allocations;
    {
        const platform::rt::AudioThreadScope flagged;
        reader->setCurrentFrame(0);
        EXPECT_EQ(cache.cachePositionWithTagUsingReader(0, 6, *reader), QBAudioCache::kSliceFrames);
    }
    EXPECT_GT(allocations.count(), 0u);
}

}  // namespace
