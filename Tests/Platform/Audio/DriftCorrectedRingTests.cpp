#include "Platform/Audio/DriftCorrectedRing.h"

#include "Platform/RealTime/AudioThreadScope.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using platform::DriftCorrectedRing;

std::unique_ptr<DriftCorrectedRing> makeRing(double inputRate, double outputRate, std::uint32_t target = 2048)
{
    auto ring = DriftCorrectedRing::make(2, inputRate, outputRate, 4096, target);
    EXPECT_TRUE(ring.ok());
    return ring ? std::move(ring.value()) : nullptr;
}

struct DriftCase {
    double consumerClock;   // the reading device's clock against its nominal rate
};

class DriftCorrectedRingDriftTest : public ::testing::TestWithParam<DriftCase> {};

// Two devices at a nominal 44.1 kHz whose clocks disagree by 0.2 %: the writer plays 512-frame
// buffers, the reader 441-frame ones, in the order their clocks give, for a minute.
TEST_P(DriftCorrectedRingDriftTest, KeepsTheFillNearItsTargetAndTheToneWholeWhileTheClocksDrift)
{
    const double writerRate = 44100.0;
    const double readerRate = 44100.0 * GetParam().consumerClock;
    auto ring = makeRing(44100.0, 44100.0);
    ASSERT_TRUE(ring);
    const std::uint32_t writeFrames = 512;
    const std::uint32_t readFrames = 441;
    std::vector<float> in(writeFrames * 2);
    std::vector<float> out(readFrames * 2);
    double phase = 0.0;
    double writeTime = 0.0;
    double readTime = 0.0;
    float lastSample = 0.0f;
    bool measuring = false;
    float largestStep = 0.0f;
    std::uint64_t underrunsAfterSettling = 0;
    std::uint32_t smallestFill = ~0u;
    std::uint32_t largestFill = 0;
    double ratioSum = 0.0;
    std::uint64_t ratioReads = 0;
    while (readTime < 60.0) {
        if (writeTime <= readTime) {
            for (std::uint32_t i = 0; i < writeFrames; ++i) {
                const auto sample = float(0.5 * std::sin(phase));
                in[2 * i] = sample;
                in[2 * i + 1] = -sample;
                phase += 2 * std::numbers::pi * 1000.0 / 44100.0;
            }
            ring->write(in.data(), writeFrames, 2, 0);
            writeTime += writeFrames / writerRate;
            continue;
        }
        const std::uint64_t before = ring->underruns();
        ring->read(out.data(), readFrames);
        readTime += readFrames / readerRate;
        if (readTime < 15.0) continue;
        underrunsAfterSettling += ring->underruns() - before;
        ratioSum += ring->ratio();
        ++ratioReads;
        smallestFill = std::min(smallestFill, ring->fillFrames());
        largestFill = std::max(largestFill, ring->fillFrames());
        for (std::uint32_t i = 0; i < readFrames; ++i) {
            if (measuring) largestStep = std::max(largestStep, std::abs(out[2 * i] - lastSample));
            measuring = true;
            lastSample = out[2 * i];
            EXPECT_FLOAT_EQ(out[2 * i + 1], -out[2 * i]);
        }
    }
    EXPECT_EQ(underrunsAfterSettling, 0u);
    EXPECT_EQ(ring->overruns(), 0u);
    EXPECT_GT(smallestFill, 2048u / 4);
    EXPECT_LT(largestFill, 2048u * 2);
    // A 1 kHz tone at half scale moves at most 0.071 per frame: no dropped or doubled frames.
    EXPECT_LT(largestStep, 0.08f);
    // The ratio follows the fill from read to read; on average it is the clocks' ratio.
    EXPECT_NEAR(ratioSum / double(ratioReads), 1.0 / GetParam().consumerClock, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Table, DriftCorrectedRingDriftTest,
                         ::testing::Values(DriftCase{1.002}, DriftCase{0.998}, DriftCase{1.0}));

TEST(DriftCorrectedRingTest, ARingThatRunsDryPlaysCountedSilenceAndWaitsForItsTargetAgain)
{
    auto ring = makeRing(44100.0, 44100.0, 1024);
    ASSERT_TRUE(ring);
    std::vector<float> out(256 * 2, 1.0f);
    ring->read(out.data(), 256);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));

    std::vector<float> in(1024 * 2, 0.25f);
    ring->write(in.data(), 512, 2, 0);
    ring->read(out.data(), 256);   // below the target: still silence, nothing taken
    EXPECT_EQ(ring->fillFrames(), 512u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));

    ring->write(in.data(), 1024, 2, 0);
    std::vector<float> played;
    while (ring->fillFrames() > 0 && played.size() < 100 * out.size()) {
        ring->read(out.data(), 256);
        played.insert(played.end(), out.begin(), out.end());
    }
    // The converter's filter rings at the edges of the block and delays it; in between, the
    // block comes out as it went in.
    const auto atLevel = std::count_if(played.begin(), played.end(), [](float s) { return std::abs(s - 0.25f) < 0.005f; });
    EXPECT_GT(atLevel, 2 * 800);   // both channels of 800 frames
    // and only the filter's own delay stands before it: no silence waits inside the converter.
    const auto first = std::find_if(played.begin(), played.end(), [](float s) { return s > 0.1f; });
    EXPECT_LT((first - played.begin()) / 2, 300);
    ring->read(out.data(), 256);
    EXPECT_EQ(ring->underruns(), 1u);   // the first read of an empty ring was not an underrun: it primed
}

TEST(DriftCorrectedRingTest, AFullRingDropsWhatDoesNotFitAndCountsIt)
{
    auto ring = makeRing(44100.0, 48000.0, 1024);
    ASSERT_TRUE(ring);
    std::vector<float> in(4096 * 4, 0.0f);
    // Room for 16,384 frames: four writes fit, the fifth finds none.
    for (int i = 0; i < 5; ++i) ring->write(in.data(), 4096, 4, 2);   // channels 2 and 3 of four
    EXPECT_EQ(ring->overruns(), 1u);
    EXPECT_EQ(ring->fillFrames(), 16384u);
}

TEST(DriftCorrectedRingTest, WritingAndReadingAllocateNothing)
{
    auto ring = makeRing(48000.0, 44100.0);
    ASSERT_TRUE(ring);
    std::vector<float> in(512 * 2, 0.1f);
    std::vector<float> out(512 * 2);
    const platform::rt::AudioThreadScope audioThread;
    const qbtest::AllocationCounter counter;
    for (int i = 0; i < 200; ++i) {
        ring->write(in.data(), 512, 2, 0);
        ring->read(out.data(), 470);
    }
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
