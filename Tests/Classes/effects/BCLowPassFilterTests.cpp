/*
 * Checks a low-pass filter in two ways. The first tests read back the cutoff and boost that a knob
 * position leads to, and the values a new filter starts with. The others listen to the rendered
 * signal: changes of the wet/dry mix must not click, and a block longer than the prepared size
 * must come out like the same input sent in short blocks.
 */
#include "Classes/effects/BCLowPassFilter.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {
const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

struct CutoffCase {
    float knob;
    float frequencyHz;
    float boostDb;
};

}  // namespace

class BCLowPassFilterMappingTest : public ::testing::TestWithParam<CutoffCase> {};

TEST_P(BCLowPassFilterMappingTest, KnobClosesTheCutoffOnACubeAndDropsTheBoostBelow500Hz) {
    auto filter = platform::make<BCLowPassFilter>();
    ASSERT_TRUE(filter->initWithFormat(kFormat, 512));
    filter->setEnabled(true);
    filter->setParameterValue(GetParam().knob);
    EffectRenderer(*filter).renderMono(std::vector<float>(512, 0.0f));
    EXPECT_NEAR(filter->frequencyHz(), GetParam().frequencyHz, 0.01);
    EXPECT_EQ(filter->boostDb(), GetParam().boostDb);
}

// The cutoff is 300 + (1 - knob)³ × 19700 Hz: a knob of 0.5 gives 300 + 0.125 × 19700 = 2762.5.
// The last two rows lie on either side of 500 Hz, where the boost changes.
INSTANTIATE_TEST_SUITE_P(Table, BCLowPassFilterMappingTest,
                         ::testing::Values(CutoffCase{0.0f, 20000.0f, 10.0f}, CutoffCase{0.5f, 2762.5f, 10.0f},
                                           CutoffCase{1.0f, 300.0f, 0.0f},
                                           CutoffCase{0.8f, 300.0f + 0.008f * 19700.0f, 0.0f},  // 457.6 Hz
                                           CutoffCase{0.75f, 300.0f + 0.015625f * 19700.0f, 10.0f}));  // 607.8 Hz

TEST(BCLowPassFilterTest, StartsOpenWithBoost) {
    auto filter = platform::make<BCLowPassFilter>();
    EXPECT_NEAR(filter->frequencyHz(), 20000.0f, 0.01);
    EXPECT_EQ(filter->boostDb(), 10.0f);
}

TEST(BCLowPassFilterTest, WetDryChangesCrossfadeWithoutClicks) {
    auto filter = platform::make<BCLowPassFilter>();
    ASSERT_TRUE(filter->initWithFormat(kFormat, 512));
    filter->setParameterValue(0.9f);  // 323.6 Hz: the sine below loses most of its level when wet
    filter->setEnabled(true);
    std::vector<float> signal = SignalProbe::sine(1000.0, 44100, 0.5f);
    std::vector<float> right = signal;
    EffectRenderer renderer(*filter);
    for (std::size_t block = 0; block * 512 < signal.size(); ++block) {
        // Flips the mix between fully wet and fully dry at every block, so a new target arrives
        // every 512 frames.
        filter->setWetDryValue(block % 2 == 0 ? 1.0f : 0.0f);
        // The 44100 frames make 86 full blocks and a last one of 68, which must not read past the
        // end of the vectors.
        const std::size_t n = std::min<std::size_t>(512, signal.size() - block * 512);
        renderer.process(signal.data() + block * 512, right.data() + block * 512, static_cast<std::uint32_t>(n));
    }
    // A 1 kHz sine of 0.5 moves by at most 0.071 per frame; a hard switch would jump ~0.5.
    EXPECT_LT(SignalProbe::largestStep(signal), 0.1);
}

TEST(BCLowPassFilterTest, BlockLongerThanTheLargestIsProcessedInPieces) {
    auto whole = platform::make<BCLowPassFilter>();
    auto pieces = platform::make<BCLowPassFilter>();
    // Both filters get the same settings, so the block size is the only thing that can make their
    // outputs differ.
    for (auto* filter : {whole.get(), pieces.get()}) {
        ASSERT_TRUE(filter->initWithFormat(kFormat, 256));
        filter->setParameterValue(0.6f);
        filter->setWetDryValue(0.5f);
        filter->setEnabled(true);
    }
    // One second of the same noise in the same block size brings both filters to the same state
    // before the comparison.
    const std::vector<float> warmUp = SignalProbe::noise(44100, 8, 0.5f);
    EffectRenderer(*whole).renderMono(warmUp, 256);
    EffectRenderer(*pieces).renderMono(warmUp, 256);
    const std::vector<float> input = SignalProbe::noise(2000, 9, 0.5f);
    // 2000 frames exceed the 256 prepared for and have to be split, while the blocks of 250 below
    // fit as they are.
    const std::vector<float> wholeOut = EffectRenderer(*whole).renderMono(input, 2000);
    const std::vector<float> piecesOut = EffectRenderer(*pieces).renderMono(input, 250);
    ASSERT_EQ(wholeOut.size(), piecesOut.size());
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(wholeOut[i], piecesOut[i], 1e-4) << "frame " << i;
    EXPECT_NE(wholeOut.back(), input.back());  // the tail of the long block was processed too
}
