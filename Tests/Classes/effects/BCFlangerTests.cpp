/*
 * Checks a flanger effect by comparing rendered noise with its input: identical while the effect
 * is off, and clearly different but finite and bounded once it is on.
 */
#include "Classes/effects/BCFlanger.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

TEST(BCFlangerTest, DefaultsToKnobZeroFullyWet) {
    EXPECT_EQ(BCFlanger::defaultParameterValue(), 0.0f);
    EXPECT_EQ(BCFlanger::defaultWetDryValue(), 1.0f);
}

TEST(BCFlangerTest, OnColoursTheSoundAndOffPassesIt) {
    auto fx = platform::make<BCFlanger>();
    ASSERT_TRUE(fx->initWithFormat(platform::StreamFormat::render(2), 512));
    const std::vector<float> input = SignalProbe::noise(22050, 11, 0.25f);
    EXPECT_EQ(EffectRenderer(*fx).renderMono(input), input);  // created switched off
    fx->setParameterValue(0.6f);
    fx->setEnabled(true);
    const std::vector<float> out = EffectRenderer(*fx).renderMono(input);
    // Requires a difference at some sample only, since the exact sound isn't fixed here; the peak
    // limit catches feedback that runs away.
    EXPECT_GT(SignalProbe::largestDifference(out, input), 0.05);
    EXPECT_TRUE(SignalProbe::allFinite(out));
    EXPECT_LT(SignalProbe::peak(out), 2.0);
}
