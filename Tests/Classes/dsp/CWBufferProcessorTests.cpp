#include "Classes/dsp/CWBufferProcessor.h"

#include "Classes/dsp/CWBufferProcessorDelegate.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qbtest::SignalProbe;

/// Keeps the first sample of every chunk, and whether each chunk ran on consecutively.
class ChunkRecorder final : public CWBufferProcessorDelegate {
public:
    std::vector<float> firsts;
    bool allConsecutive = true;

    void cwBufferProcessorHasNewChunk(CWBufferProcessor& processor, const float* chunk) override
    {
        firsts.push_back(chunk[0]);
        if (!SignalProbe::isIndexRun(chunk, std::size_t(processor.size()))) allConsecutive = false;
    }
};

struct ChunkCase {
    std::int32_t size;
    std::vector<std::size_t> blocks;
    std::size_t chunks;
    std::int32_t kept;
};
class CWBufferProcessorTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(CWBufferProcessorTest, CutsTheStreamIntoConsecutiveChunks)
{
    const ChunkCase& c = GetParam();
    CWBufferProcessor chunker(c.size);
    ChunkRecorder recorder;
    std::size_t done = 0;
    for (const std::size_t block : c.blocks) {
        const std::vector<float> samples = SignalProbe::indexRamp(done, block);
        chunker.processNextChunkBufferLengthWithDelegate(samples.data(), static_cast<std::int32_t>(block), recorder);
        done += block;
    }
    ASSERT_EQ(recorder.firsts.size(), c.chunks);
    for (std::size_t i = 0; i < c.chunks; ++i) ASSERT_EQ(recorder.firsts[i], static_cast<float>(i * std::size_t(c.size)));
    EXPECT_TRUE(recorder.allConsecutive);
    EXPECT_EQ(c.size - chunker.freeCount(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CWBufferProcessorTest,
    ::testing::Values(ChunkCase{80, {100}, 1, 20},                  // first chunk after the first block
                      ChunkCase{80, {100, 100, 100, 100}, 5, 0},    // the kept samples complete later chunks
                      ChunkCase{80, {16384}, 204, 64},              // the analysis' largest block at once
                      ChunkCase{80, {30, 30, 30}, 1, 10},           // blocks shorter than a chunk
                      ChunkCase{80, {79, 1, 160}, 3, 0},            // exactly complete, then two straight from a block
                      ChunkCase{1, {5, 0, 3}, 8, 0}));              // one-sample chunks; an empty block

TEST(CWBufferProcessorMissingTest, IgnoresAMissingBlock)
{
    CWBufferProcessor chunker(4);
    ChunkRecorder recorder;
    chunker.processNextChunkBufferLengthWithDelegate(nullptr, 10, recorder);
    EXPECT_TRUE(recorder.firsts.empty());
    EXPECT_EQ(chunker.freeCount(), 4);
}

}  // namespace
