/*
 * Checks that a stream handed over in blocks of arbitrary length is cut into overlapping windows
 * at fixed hops, wherever the block borders fall. The tests feed ramps whose sample values serve
 * as stream positions, so a window's first value tells where it was cut. The processor calls the
 * recorder back during each feed, and the tests then compare the recorded starts with multiples of
 * the hop.
 */
#include "Classes/dsp/CWOverlapBufferProcessor.h"

#include "Classes/dsp/CWOverlapBufferProcessorDelegate.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qbtest::SignalProbe;

/// Keeps the first and last sample of every window it is handed, and whether each window was
/// a run of consecutive stream indexes.
class WindowRecorder final : public CWOverlapBufferProcessorDelegate {
public:
    std::vector<float> firsts;
    bool allConsecutive = true;
    const CWOverlapBufferProcessor* sender = nullptr;

    void cwOverlapBufferProcessorHasNewChunk(CWOverlapBufferProcessor& processor, const float* chunk) override
    {
        sender = &processor;
        firsts.push_back(chunk[0]);
        // The callback passes no length, so it is taken from the sender. The flag only ever falls
        // to false, so one broken window stays visible to the end of the stream.
        if (!SignalProbe::isIndexRun(chunk, std::size_t(processor.size()))) allConsecutive = false;
    }
};

TEST(CWOverlapBufferProcessorTest, DeliversTheFirstWindowAfterOneWindowAndOneMorePerHop)
{
    CWOverlapBufferProcessor chunker(2048, 1024);
    WindowRecorder recorder;
    // Block 0 brings 1024 samples, short of the 2048 a window needs. Block 1 completes the window
    // at 0, and each later block supplies exactly one hop.
    const std::vector<std::size_t> windowsAfterEachBlock{0, 1, 2, 3, 4};
    for (std::size_t block = 0; block < windowsAfterEachBlock.size(); ++block) {
        const std::vector<float> samples = SignalProbe::indexRamp(block * 1024, 1024);
        chunker.processNextChunkBufferLengthWithDelegate(samples.data(), 1024, recorder);
        EXPECT_EQ(recorder.firsts.size(), windowsAfterEachBlock[block]) << "after block " << block;
    }
    EXPECT_EQ(recorder.firsts, (std::vector<float>{0.0f, 1024.0f, 2048.0f, 3072.0f}));
    EXPECT_EQ(recorder.sender, &chunker);
    // Of the 5120 samples fed, four windows moved the start on by 4 × 1024 = 4096, which leaves
    // 1024 waiting as the first half of the next window.
    EXPECT_EQ(chunker.pendingSampleCount(), 1024);
}

struct StreamCase {
    std::int32_t size;
    std::int32_t hop;
    std::size_t blockLength;
    std::size_t totalSamples;
};

class CWOverlapBufferProcessorStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(CWOverlapBufferProcessorStreamTest, CutsTheStreamAsIfItCameWhole)
{
    const StreamCase c = GetParam();
    CWOverlapBufferProcessor chunker(c.size, c.hop);
    WindowRecorder recorder;
    for (std::size_t done = 0; done < c.totalSamples; done += c.blockLength) {
        const std::size_t n = std::min(c.blockLength, c.totalSamples - done);
        const std::vector<float> samples = SignalProbe::indexRamp(done, n);
        chunker.processNextChunkBufferLengthWithDelegate(samples.data(), static_cast<std::int32_t>(n), recorder);
    }
    // One window is due once size samples are in, then one more per full hop: 20000 samples at
    // 2048 and 1024 give 17952 / 1024 = 17, plus 1 = 18. The short stream is handled first because
    // the unsigned subtraction would wrap around.
    const std::size_t expected =
        c.totalSamples < std::size_t(c.size) ? 0 : (c.totalSamples - std::size_t(c.size)) / std::size_t(c.hop) + 1;
    ASSERT_EQ(recorder.firsts.size(), expected);
    for (std::size_t w = 0; w < expected; ++w) ASSERT_EQ(recorder.firsts[w], static_cast<float>(w * std::size_t(c.hop)));
    EXPECT_TRUE(recorder.allConsecutive);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CWOverlapBufferProcessorStreamTest,
    ::testing::Values(StreamCase{2048, 1024, 512, 20000},          // small render-sized blocks
                      StreamCase{2048, 2048, 1000, 300000},         // the store fills and is compacted again and again
                      StreamCase{2048, 1024, 16384, 400000},        // the analysis' largest blocks
                      StreamCase{2048, 2048, 200000, 400000},       // a block longer than the whole store
                      StreamCase{2048, 1024, 2047, 2047},           // one sample short of a window
                      StreamCase{65536, 1, 70000, 70000},           // the largest window, every sample a start
                      StreamCase{1, 1, 7, 50}));                    // one-sample windows

TEST(CWOverlapBufferProcessorTest, IgnoresEmptyAndMissingBlocks)
{
    CWOverlapBufferProcessor chunker(4, 2);
    WindowRecorder recorder;
    const std::vector<float> samples = SignalProbe::indexRamp(0, 3);
    chunker.processNextChunkBufferLengthWithDelegate(nullptr, 10, recorder);
    chunker.processNextChunkBufferLengthWithDelegate(samples.data(), 0, recorder);
    chunker.processNextChunkBufferLengthWithDelegate(samples.data(), -5, recorder);
    // Even three stored samples could not fill a window of 4, so it is the pending count that
    // shows nothing was kept.
    EXPECT_TRUE(recorder.firsts.empty());
    EXPECT_EQ(chunker.pendingSampleCount(), 0);
}

}  // namespace
