/*
 * Checks a sample-and-hold effect by feeding it a rising ramp, so the output shows which input
 * frames were taken and how long each was held. A table of knob positions and sample rates fixes
 * the hold length, first as computed by the static curve and then as counted in rendered audio.
 * Single tests pin the exact frames, an out-of-range knob, the dry setting and the defaults.
 */
#include "Classes/effects/SVSampleRateReducer.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

platform::Ref<SVSampleRateReducer> onCrusher(float knob, double sampleRate = 44100.0) {
    auto crusher = platform::make<SVSampleRateReducer>();
    EXPECT_TRUE(crusher->initWithFormat(platform::StreamFormat{sampleRate, 2, platform::SampleLayout::nonInterleaved}, 512));
    crusher->setParameterValue(knob);
    crusher->setEnabled(true);
    return crusher;
}

// A signal that differs at every frame: 1, 2, 3, …
std::vector<float> ramp(std::size_t frames) {
    std::vector<float> samples(frames);
    // Starting at 1 keeps the first input distinct from the 0 that is output before any sample is
    // taken.
    for (std::size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(i + 1);
    return samples;
}

}  // namespace

struct HoldCase {
    float knob;
    double sampleRate;
    // The whole period in frames: the floor of the hold length, plus one for the frame that takes
    // the next sample.
    int framesPerSample;
};

class SVSampleRateReducerHoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(SVSampleRateReducerHoldTest, TakesOneSampleEveryFewFrames) {
    const HoldCase& c = GetParam();
    EXPECT_EQ(static_cast<int>(std::floor(SVSampleRateReducer::holdFramesFor(c.knob, c.sampleRate))) + 1,
              c.framesPerSample);
    auto crusher = onCrusher(c.knob, c.sampleRate);
    const std::vector<float> out = EffectRenderer(*crusher).renderMono(ramp(2048));
    int changes = 0;
    for (std::size_t i = 1; i < out.size(); ++i) changes += out[i] != out[i - 1] ? 1 : 0;
    // 2048 frames have 2047 steps between them, and each newly taken ramp value makes one change.
    // A period of 46 gives 44.5, so the tolerance of 1 covers where the period starts.
    EXPECT_NEAR(changes, 2047.0 / c.framesPerSample, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SVSampleRateReducerHoldTest,
                         ::testing::Values(HoldCase{0.0f, 44100.0, 2}, HoldCase{0.25f, 44100.0, 3},
                                           HoldCase{0.5f, 44100.0, 5}, HoldCase{0.75f, 44100.0, 13},
                                           HoldCase{1.0f, 44100.0, 46}, HoldCase{0.0f, 48000.0, 2},
                                           HoldCase{0.25f, 48000.0, 3}, HoldCase{0.5f, 48000.0, 6},
                                           HoldCase{0.75f, 48000.0, 15}, HoldCase{1.0f, 48000.0, 55}));

TEST(SVSampleRateReducerTest, KnobZeroRepeatsEachTakenSampleOnce) {
    auto crusher = onCrusher(0.0f);
    const std::vector<float> out = EffectRenderer(*crusher).renderMono(ramp(8));
    // The first sample is taken on the second frame, hence the leading 0.
    EXPECT_EQ(out, (std::vector<float>{0, 2, 2, 4, 4, 6, 6, 8}));
}

TEST(SVSampleRateReducerTest, KnobBeyondTheRangeStillTakesSamples) {
    // Past 1 the curve's denominator would cross zero and freeze the output on one sample.
    auto crusher = onCrusher(1.9f);
    const std::vector<float> out = EffectRenderer(*crusher).renderMono(ramp(512));
    // The ramp ends at 512, so the last sample must come from the final 112 frames; knob 1 takes
    // one every 46.
    EXPECT_GT(out.back(), 400.0f);
}

TEST(SVSampleRateReducerTest, WetDryZeroPassesButKeepsTakingSamples) {
    auto crusher = onCrusher(0.0f);
    crusher->setWetDryValue(0.0f);
    ASSERT_TRUE(crusher->initWithFormat(platform::StreamFormat::render(2), 512));
    EffectRenderer renderer(*crusher);
    EXPECT_EQ(renderer.renderMono(ramp(8)), ramp(8));
    crusher->setWetDryValue(1.0f);
    // The held sample and the position in the period must both survive this second call: 8 comes
    // out first, and 20 is taken on the next frame.
    ASSERT_TRUE(crusher->initWithFormat(platform::StreamFormat::render(2), 512));
    // While dry it went on taking samples: the last one, 8, is still held.
    EXPECT_EQ(renderer.renderMono({10, 20, 30}), (std::vector<float>{8, 20, 20}));
}

TEST(SVSampleRateReducerTest, Defaults) {
    EXPECT_EQ(SVSampleRateReducer::defaultParameterValue(), 0.75f);
    EXPECT_EQ(SVSampleRateReducer::defaultWetDryValue(), 1.0f);
    // A new object starts at 0.5, not at the class default of 0.75.
    EXPECT_EQ(platform::make<SVSampleRateReducer>()->parameterValue(), 0.5f);
}
