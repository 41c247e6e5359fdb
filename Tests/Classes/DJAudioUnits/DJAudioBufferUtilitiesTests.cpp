/*
 * Checks the two-channel buffer helpers against samples worked out by hand, covering allocation,
 * fades, ramps, reversal, mixing, folding, scanning and copying. Tests that need prepared input
 * get it from filled(), whose constant value turns a fade or ramp into a direct readout of the
 * gain. The helpers change the storage in place, so a test calls one and then reads the samples on
 * either side of the boundary that matters. Parameter tables cover the formulas that have several
 * interesting inputs.
 */
#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Two mono buffers of `samples` samples, every sample `value`.
std::unique_ptr<platform::AudioBufferStorage> filled(std::uint32_t samples, float value = 1.0f)
{
    auto storage = DJAudioBufferUtilities::allocateCanonicalBufferWithNumFrames(samples);
    for (std::uint32_t c = 0; c < 2; ++c)
        for (std::uint32_t i = 0; i < samples; ++i) storage->buffers().channel(c)[i] = value;
    return storage;
}

TEST(DJAudioBufferUtilitiesTest, AllocatesZeroFilledCanonicalBuffers)
{
    auto storage = DJAudioBufferUtilities::allocateCanonicalBufferWithNumFrames(512);
    ASSERT_EQ(storage->buffers().count(), 2u);
    // 512 samples of 4 bytes make 2048, so a buffer carries one channel and the two are not
    // interleaved.
    EXPECT_EQ(storage->buffers()[1].byteSize, 2048u);
    EXPECT_EQ(storage->buffers().channel(1)[511], 0.0f);
}

TEST(DJAudioBufferUtilitiesTest, FadeInChangesOnlyTheFirst128Samples)
{
    // With ones as input, sample i of the fade equals its gain, i / 127.
    auto storage = filled(1000);
    DJAudioBufferFadeIn(storage->buffers());
    const float* samples = storage->buffers().channel(0);
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_FLOAT_EQ(samples[64], 64.0f / 127.0f);
    EXPECT_EQ(samples[127], 1.0f);
    // Sample 128 is the first one past the fade.
    EXPECT_EQ(samples[128], 1.0f);
}

TEST(DJAudioBufferUtilitiesTest, FadeOutChangesOnlyTheLast128Samples)
{
    auto storage = filled(1000);
    DJAudioBufferFadeOut(storage->buffers());
    const float* samples = storage->buffers().channel(1);
    // The fade covers the last 128 of 1000 samples and so begins at 872; 871 is the last one
    // before it.
    EXPECT_EQ(samples[871], 1.0f);
    EXPECT_EQ(samples[872], 1.0f);   // 127 places from the end: × 127/127
    EXPECT_FLOAT_EQ(samples[998], 1.0f / 127.0f);
    EXPECT_EQ(samples[999], 0.0f);
}

// A buffer shorter than 128 samples, with the gains expected over its whole length. The divisor
// becomes samples − 1, so three samples give 0/2, 1/2 and 2/2. A single sample would make that
// divisor zero and is expected to stay at 1.
struct ShortCase {
    std::uint32_t samples;
    std::vector<float> fadedIn;
};
class DJAudioBufferShortFadeTest : public ::testing::TestWithParam<ShortCase> {};

TEST_P(DJAudioBufferShortFadeTest, ShortBuffersFadeOverTheirWholeLength)
{
    auto storage = filled(GetParam().samples);
    DJAudioBufferFadeIn(storage->buffers());
    const float* samples = storage->buffers().channel(0);
    EXPECT_EQ(std::vector<float>(samples, samples + GetParam().samples), GetParam().fadedIn);
}

INSTANTIATE_TEST_SUITE_P(Table, DJAudioBufferShortFadeTest,
                         ::testing::Values(ShortCase{1, {1.0f}}, ShortCase{2, {0.0f, 1.0f}}, ShortCase{3, {0.0f, 0.5f, 1.0f}}));

TEST(DJAudioBufferUtilitiesTest, RampFromZeroToOneCoversTheFirst128SamplesOfBothChannels)
{
    // Starting at 0.5 shows that the ramp multiplies: the end is 0.5 × 1 = 0.5, where a ramp that
    // overwrote the samples would leave 1.0.
    auto storage = filled(256, 0.5f);
    DJAudioBufferApplyRamp(storage->buffers(), 0.0f, 1.0f);
    for (std::uint32_t c = 0; c < 2; ++c) {
        const float* samples = storage->buffers().channel(c);
        EXPECT_EQ(samples[0], 0.0f);
        EXPECT_EQ(samples[127], 0.5f);
        EXPECT_EQ(samples[200], 0.5f);
    }
}

TEST(DJAudioBufferUtilitiesTest, ReverseSwapsTheOuterSamplesAndKeepsTheMiddle)
{
    auto storage = filled(5);
    float* samples = storage->buffers().channel(0);
    // Distinct values make the swaps visible: 0 trades with 4, 1 with 3, and index 2 stays.
    for (int i = 0; i < 5; ++i) samples[i] = float(i);
    DJAudioBufferReverse(storage->buffers());
    EXPECT_EQ(std::vector<float>(samples, samples + 5), (std::vector<float>{4, 3, 2, 1, 0}));
}

struct WetDryCase {
    float x;
    float expected;
};
class DJAudioBufferWetDryTest : public ::testing::TestWithParam<WetDryCase> {};

TEST_P(DJAudioBufferWetDryTest, MixesWetIntoDry)
{
    auto dry = filled(16, 0.2f);
    auto wet = filled(16, 0.6f);
    // The first list is both the dry input and the destination; the result is read from it.
    DJAudioBufferUtilities::applyWetDryMixToBufferListWithBufferList(GetParam().x, dry->buffers(), wet->buffers());
    EXPECT_FLOAT_EQ(dry->buffers().channel(1)[7], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DJAudioBufferWetDryTest,
                         ::testing::Values(WetDryCase{0.0f, 0.2f}, WetDryCase{1.0f, 0.6f}, WetDryCase{0.5f, 0.4f}));

// Equal channels must keep their level: 0.9 and 0.9 fold to 0.9, not to the sum 1.8. The pair of
// 2.0 is held at full scale, 1.0.
struct FoldCase {
    float left, right, expected;
};
class DJAudioBufferFoldTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(DJAudioBufferFoldTest, FoldsStereoToMonoWithinFullScale)
{
    auto storage = filled(4);
    storage->buffers().channel(0)[2] = GetParam().left;
    storage->buffers().channel(1)[2] = GetParam().right;
    DJAudioBufferMixStereoToMono(storage->buffers());
    EXPECT_FLOAT_EQ(storage->buffers().channel(0)[2], GetParam().expected);
    EXPECT_FLOAT_EQ(storage->buffers().channel(1)[2], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DJAudioBufferFoldTest,
                         ::testing::Values(FoldCase{0.9f, 0.9f, 0.9f}, FoldCase{1.0f, 1.0f, 1.0f}, FoldCase{2.0f, 2.0f, 1.0f}));

TEST(DJAudioBufferUtilitiesTest, FindsInvalidSamples)
{
    auto storage = filled(8);
    EXPECT_FALSE(DJAudioBufferHasInvalidSamples(storage->buffers()));
    // The bad sample sits in the middle of the second channel, so a scan of the first channel
    // alone would miss it.
    storage->buffers().channel(1)[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(DJAudioBufferHasInvalidSamples(storage->buffers()));
    // Replaces the NaN, leaving negative infinity as the sole reason for the answer.
    storage->buffers().channel(1)[3] = -std::numeric_limits<float>::infinity();
    EXPECT_TRUE(DJAudioBufferHasInvalidSamples(storage->buffers()));
}

TEST(DJAudioBufferUtilitiesTest, CopiesFramesAndMonoToStereoAtOffsets)
{
    auto source = filled(8);
    auto destination = filled(8, 0.0f);
    for (int i = 0; i < 8; ++i) source->buffers().channel(0)[i] = float(i);
    // Source offset 2, destination offset 4, three frames: 2 to 4 land at 4 to 6, and frame 7
    // keeps its zero.
    DJAudioBufferCopyFrames(source->buffers(), destination->buffers(), 2, 4, 3);
    EXPECT_EQ(destination->buffers().channel(0)[4], 2.0f);
    EXPECT_EQ(destination->buffers().channel(0)[6], 4.0f);
    EXPECT_EQ(destination->buffers().channel(0)[7], 0.0f);
    // Two frames at offset 0 leave the earlier copy at 4 to 6 intact for the next check.
    DJAudioBufferCopyMonoToStereo(source->buffers(), destination->buffers(), 0, 0, 2);
    EXPECT_EQ(destination->buffers().channel(1)[1], 1.0f);
    // The start frame is included: frame 5 held 3.0 and is cleared, while frame 4 keeps 2.0.
    DJAudioBufferZeroFromFrame(destination->buffers(), 5);
    EXPECT_EQ(destination->buffers().channel(0)[4], 2.0f);
    EXPECT_EQ(destination->buffers().channel(0)[5], 0.0f);
}

}  // namespace
