/*
 * Runs a traverser over a fake reader whose samples equal their frame numbers, so that a sample
 * read back tells which frame it came from. The fake also keeps a list of the seeks and reads it
 * receives; the tests compare the lists to see whether the traverser went to the reader or took
 * frames from its cache. A typical test positions the traverser, reads, then checks samples and
 * read position, with the fake's flags making seeks or reads fail in between.
 */
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A reader of 100,000 frames whose sample at frame f is f, recording what it was asked.
class RampReader final : public DJFileReader {
public:
    // numFrames goes in as the wanted count and comes out as the count delivered. A failed read is
    // recorded too, but leaves the position where it was.
    bool readAudioIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override
    {
        reads.push_back({position, numFrames});
        if (failReads) {
            numFrames = 0;
            return false;
        }
        numFrames = std::uint32_t(std::min<std::int64_t>(numFrames, length - position));
        // Both the frame numbers and the samples stay below 100,000, which a float holds exactly,
        // so the tests can compare them for equality.
        for (std::uint32_t c = 0; c < buffer.count(); ++c)
            for (std::uint32_t i = 0; i < numFrames; ++i) buffer.channel(c)[i] = float(position + i);
        buffer.setFrameCount(numFrames);
        position += numFrames;
        return true;
    }
    bool setCurrentFrame(std::int64_t frame) override
    {
        // Recorded ahead of the refusal, so refused seeks are in the list as well.
        seeks.push_back(frame);
        if (refuseSeeks) return false;
        position = frame;
        return true;
    }
    bool setCurrentFrameRespectWorkaroundOffset(std::int64_t frame, bool) override { return setCurrentFrame(frame); }
    std::int64_t currentFrame() const override { return position; }
    std::int64_t fileFrameCount() const override { return length; }
    float sampleRate() const override { return 44100.0f; }
    bool requiresSeekingOffsetFrames() const override { return needsPreroll; }
    bool isValid() const override { return valid; }
    platform::StreamFormat renderFormat() const override { return platform::StreamFormat::render(2); }
    void setRenderFormat(platform::StreamFormat) override {}

    struct Read {
        std::int64_t at;
        std::uint32_t frames;
        bool operator==(const Read&) const = default;
    };
    std::int64_t length = 100000;
    std::int64_t position = 0;
    bool needsPreroll = true;
    bool refuseSeeks = false;
    bool failReads = false;
    bool valid = true;
    std::vector<std::int64_t> seeks;
    std::vector<Read> reads;
};

class DJAudioFileTraverserTest : public ::testing::Test {
protected:
    platform::Ref<RampReader> reader = platform::make<RampReader>();
    DJAudioFileTraverser traverser{reader};
    platform::AudioBufferStorage storage{2, 4096};
    platform::AudioBuffers buffers = storage.sized(4096);

    // The traverser changes frames to the count it delivered, which is returned. The buffers are
    // sized afresh because an earlier read may have lowered their frame count, as the fake does
    // with setFrameCount.
    std::uint32_t read(std::uint32_t frames)
    {
        buffers = storage.sized(4096);
        EXPECT_TRUE(traverser.readAudioIntoBuffer(buffers, frames));
        return frames;
    }
};

struct PrerollCase {
    std::int64_t target;
    std::int64_t seekedTo;
    std::uint32_t decoded;
};
class DJAudioFileTraverserPrerollTest : public DJAudioFileTraverserTest,
                                        public ::testing::WithParamInterface<PrerollCase> {};

// Decoding starts up to 4,096 frames early and runs until the reader stands at the target: 50,000
// - 4,096 = 45,904. Only 100 frames lie before target 100, so there the start is held at 0.
TEST_P(DJAudioFileTraverserPrerollTest, PositionsAReaderThatNeedsItWithPreroll)
{
    ASSERT_TRUE(traverser.setReadPosition(GetParam().target));
    ASSERT_EQ(reader->seeks.size(), 1u);
    EXPECT_EQ(reader->seeks[0], GetParam().seekedTo);
    ASSERT_EQ(reader->reads.size(), 1u);
    EXPECT_EQ(reader->reads[0].frames, GetParam().decoded);
    EXPECT_EQ(reader->position, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Table, DJAudioFileTraverserPrerollTest,
                         ::testing::Values(PrerollCase{100, 0, 100}, PrerollCase{50000, 45904, 4096}));

// A read at the end still succeeds, with 2 silent frames and no movement, so the end shows in
// reachedFileEnd and not as a failure.
TEST_F(DJAudioFileTraverserTest, ForwardReadStopsAtTheRangeEndThenGivesTwoSilentFrames)
{
    ASSERT_TRUE(traverser.setReadPosition(99000));
    EXPECT_EQ(read(4096), 1000u);
    EXPECT_EQ(buffers.channel(0)[999], 99999.0f);
    EXPECT_EQ(traverser.readPosition(), 100000);
    EXPECT_TRUE(traverser.reachedFileEnd());
    EXPECT_EQ(read(4096), 2u);
    EXPECT_EQ(buffers.channel(1)[1], 0.0f);
    EXPECT_EQ(traverser.readPosition(), 100000);
}

// The last frame is not played: both frames given are silent. The position moves by the 1 frame
// that was left, not by the 2 delivered, and so ends exactly on the frame count.
TEST_F(DJAudioFileTraverserTest, OneFrameLeftGivesTwoSilentFramesAndMovesByOne)
{
    ASSERT_TRUE(traverser.setReadPosition(99999));
    EXPECT_EQ(read(4096), 2u);
    EXPECT_EQ(buffers.channel(0)[0], 0.0f);
    EXPECT_EQ(traverser.readPosition(), 100000);
}

// From 10,000 the first read covers 9,488 to 9,999, leaving out the position itself. The second
// ends where the first began and covers 8,976 to 9,487.
TEST_F(DJAudioFileTraverserTest, ReverseReadDecodesTheFramesEndingAtThePositionLastFirst)
{
    ASSERT_TRUE(traverser.setReadPosition(10000));
    traverser.setReadDirection(1);
    EXPECT_EQ(read(512), 512u);
    EXPECT_EQ(buffers.channel(0)[0], 9999.0f);
    EXPECT_EQ(buffers.channel(0)[511], 9488.0f);
    EXPECT_EQ(traverser.readPosition(), 9488);
    std::uint32_t frames = 512;
    ASSERT_TRUE(traverser.readAudioIntoBufferReverseBufferFramesIfNeeded(buffers, frames, false));
    EXPECT_EQ(buffers.channel(1)[0], 8976.0f);   // file order when reversing is off
}

TEST_F(DJAudioFileTraverserTest, NegativePositionIsRefused)
{
    ASSERT_TRUE(traverser.setReadPosition(500));
    EXPECT_FALSE(traverser.setReadPosition(-1));
    EXPECT_EQ(traverser.readPosition(), 500);
}

// The traverser keeps the refused target as its own position and counts the silence: 20,000 + 256
// = 20,256. Once seeks work again, the sound resumes at that frame, as if nothing had stopped.
TEST_F(DJAudioFileTraverserTest, RefusedSeekPlaysSilenceUntilTheReaderCanBePositioned)
{
    ASSERT_TRUE(traverser.setReadPosition(1000));
    reader->refuseSeeks = true;
    const platform::LogCapture log;
    EXPECT_FALSE(traverser.setReadPosition(20000));
    EXPECT_TRUE(log.contains("ERROR changing current reader frame: 20000 for duration: 100000"));
    EXPECT_EQ(read(256), 256u);
    EXPECT_EQ(buffers.channel(0)[100], 0.0f);   // not frame 1,100 from where the reader stood
    EXPECT_EQ(traverser.readPosition(), 20256);
    reader->refuseSeeks = false;
    EXPECT_EQ(read(256), 256u);
    EXPECT_EQ(buffers.channel(0)[0], 20256.0f);
}

TEST_F(DJAudioFileTraverserTest, DecodingFailureOfAValidReaderPlaysAsSilenceAndMovesOn)
{
    reader->failReads = true;
    EXPECT_EQ(read(1000), 1000u);
    EXPECT_EQ(buffers.channel(0)[10], 0.0f);
    EXPECT_EQ(traverser.readPosition(), 1000);
    // The failed read left the fake at frame 0, so a first sample of 1,000 shows that the reader
    // was positioned again before decoding.
    reader->failReads = false;
    EXPECT_EQ(read(10), 10u);
    EXPECT_EQ(buffers.channel(0)[0], 1000.0f);
}

// The reader's validity decides between silence and failure: with an invalid reader the read
// returns false and the position stays.
TEST_F(DJAudioFileTraverserTest, InvalidReaderReportsTheFailure)
{
    reader->failReads = true;
    reader->valid = false;
    std::uint32_t frames = 1000;
    EXPECT_FALSE(traverser.readAudioIntoBuffer(buffers, frames));
    EXPECT_EQ(traverser.readPosition(), 0);
}

TEST_F(DJAudioFileTraverserTest, CachingKeepsTheReadPositionAndPutsTheReaderBack)
{
    ASSERT_TRUE(traverser.setReadPosition(2000));
    // Filling the slice moves the shared reader away from 2,000; if it were not put back, the next
    // read would go on from the wrong place.
    traverser.cacheAudioAtPositionTag(50000, 1);
    EXPECT_EQ(traverser.audioCache().sliceInfoForPosition(50000).mSliceIndex, 1);
    EXPECT_EQ(traverser.audioCache().numFramesAvailableToReadAtPosition(50000), QBAudioCache::kSliceFrames);
    EXPECT_EQ(traverser.readPosition(), 2000);
    EXPECT_EQ(reader->position, 2000);
    EXPECT_EQ(read(100), 100u);
    EXPECT_EQ(buffers.channel(0)[0], 2000.0f);
}

TEST_F(DJAudioFileTraverserTest, SeekToACachedPositionReadsFromMemoryUntilTheSliceRunsShort)
{
    traverser.cacheAudioAtPositionTag(50000, 2);
    // Counted after the caching, which seeks and reads itself, so that any growth belongs to the
    // steps below.
    const std::size_t seeks = reader->seeks.size();
    const std::size_t reads = reader->reads.size();
    // From 65,384 the slice holds 1,000 frames up to its end at 66,384. The read is cut to these
    // and not topped up from the reader, so a caller has to go by the returned count.
    ASSERT_TRUE(traverser.setReadPosition(50000 + 16384 - 1000));
    EXPECT_EQ(reader->seeks.size(), seeks);   // the reader is not touched
    EXPECT_EQ(read(4096), 1000u);             // what the slice holds there
    EXPECT_EQ(buffers.channel(1)[999], float(50000 + 16383));
    EXPECT_EQ(reader->reads.size(), reads);
    EXPECT_EQ(traverser.readPosition(), 50000 + 16384);

    // Past the slice the reader is positioned at the read position before it decodes.
    EXPECT_EQ(read(256), 256u);
    EXPECT_EQ(buffers.channel(0)[0], float(50000 + 16384));
    EXPECT_EQ(traverser.readPosition(), 50000 + 16384 + 256);
}

TEST_F(DJAudioFileTraverserTest, SliceEndWithoutEnoughCachedFramesReadsTheReader)
{
    traverser.cacheAudioAtPositionTag(50000, 2);
    const std::size_t reads = reader->reads.size();
    // These 128 frames are too few for the seek to rely on memory, while the 1,000 of the test
    // above are enough. The read from 66,256 then runs past the slice end without a break, to
    // frame 66,455.
    ASSERT_TRUE(traverser.setReadPosition(50000 + 16384 - 128));   // only 128 cached frames there
    EXPECT_GT(reader->reads.size(), reads);
    EXPECT_EQ(read(200), 200u);
    EXPECT_EQ(buffers.channel(0)[199], float(50000 + 16384 - 128 + 199));
}

TEST_F(DJAudioFileTraverserTest, ReverseReadsNeverComeFromTheCache)
{
    traverser.cacheAudioAtPositionTag(50000, 0);
    // The slice covers 50,000 to 66,383, and so holds all the frames the reverse read needs,
    // 51,488 to 51,999; the reader is asked all the same.
    ASSERT_TRUE(traverser.setReadPosition(52000));
    traverser.setReadDirection(1);
    const std::size_t reads = reader->reads.size();
    EXPECT_EQ(read(512), 512u);
    EXPECT_GT(reader->reads.size(), reads);
    EXPECT_EQ(buffers.channel(0)[0], 51999.0f);
    EXPECT_EQ(traverser.readPosition(), 51488);
}

struct CacheSkipCase {
    const char* name;
    std::int64_t position;
};
class DJAudioFileTraverserCacheSkipTest : public DJAudioFileTraverserTest,
                                          public ::testing::WithParamInterface<CacheSkipCase> {};

TEST_P(DJAudioFileTraverserCacheSkipTest, DoesNothingWhereCachingIsNotNeeded)
{
    traverser.cacheAudioAtPositionTag(10000, 0);   // holds 10,000 to 26,383
    const std::size_t reads = reader->reads.size();
    const std::size_t seeks = reader->seeks.size();
    traverser.cacheAudioAtPositionTag(GetParam().position, 5);
    EXPECT_EQ(reader->reads.size(), reads);
    EXPECT_EQ(reader->seeks.size(), seeks);
    EXPECT_NE(traverser.audioCache().sliceInfoForPosition(GetParam().position).mSliceIndex, 5);
}

// From 25,360 the slice still holds 26,383 - 25,360 + 1 = 1,024 frames, just enough to make new
// caching needless. The test below starts one frame later, with 1,023 held, and gets its slice.
INSTANTIATE_TEST_SUITE_P(Table, DJAudioFileTraverserCacheSkipTest,
                         ::testing::Values(CacheSkipCase{"Negative", -1}, CacheSkipCase{"AtFrameCount", 100000},
                                           CacheSkipCase{"PastFrameCount", 200000},
                                           CacheSkipCase{"HoldsExactly1024", 26383 - 1023}),
                         [](const ::testing::TestParamInfo<CacheSkipCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DJAudioFileTraverserTest, CachesWhereOnly1023FramesAreHeld)
{
    traverser.cacheAudioAtPositionTag(10000, 0);
    traverser.cacheAudioAtPositionTag(26383 - 1022, 5);
    EXPECT_EQ(traverser.audioCache().sliceInfoForPosition(26383 - 1022).mSliceIndex, 5);
}

TEST_F(DJAudioFileTraverserTest, ReaderThatCannotBePositionedFillsNoSlice)
{
    reader->refuseSeeks = true;
    traverser.cacheAudioAtPositionTag(50000, 3);
    // An index of -1 means that no slice holds the position.
    EXPECT_EQ(traverser.audioCache().sliceInfoForPosition(50000).mSliceIndex, -1);
}

TEST_F(DJAudioFileTraverserTest, RenderFormatChangeEmptiesTheCache)
{
    traverser.cacheAudioAtPositionTag(50000, 4);
    // The fake already reports this same format, so the call empties the cache even without a real
    // change.
    traverser.updateRenderFormat(platform::StreamFormat::render(2));
    EXPECT_EQ(traverser.audioCache().sliceInfoForPosition(50000).mSliceIndex, -1);
    const std::size_t seeks = reader->seeks.size();
    ASSERT_TRUE(traverser.setReadPosition(50000));
    EXPECT_GT(reader->seeks.size(), seeks);
}

}  // namespace
