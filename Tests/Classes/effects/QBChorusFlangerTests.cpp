/*
 * Checks that the wrapper passes its controls on to its ChorusFlangerKit: the knob as sweep rate,
 * wet/dry as mix, a preset as the remaining sound. Kits built directly in the tests serve as
 * reference. The knob and preset tests render a silent block before they read the wrapper's kit.
 */
#include "Classes/effects/QBChorusFlanger.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

platform::Ref<QBChorusFlanger> onFlanger(float knob) {
    auto flanger = platform::make<QBChorusFlanger>();
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which this helper cannot do.
    EXPECT_TRUE(flanger->initWithFormat(kFormat, 512));
    flanger->setParameterValue(knob);
    flanger->setEnabled(true);
    return flanger;
}

}  // namespace

TEST(QBChorusFlangerTest, StartsFromPresetThreeWithASineSweepAQuarterCycleApart) {
    auto flanger = onFlanger(0.5f);
    ChorusFlangerKit preset(2, 44100.0f);
    preset.selectPreset(3);
    ChorusFlangerKit& kit = *flanger->kit();
    // The rate is left out because the knob drives it, so it need not match the preset's own.
    for (int id = 0; id < ChorusFlangerKit::kParameterCount; ++id)
        if (id != ChorusFlangerKit::kRate) { EXPECT_FLOAT_EQ(kit.parameter(id), preset.parameter(id)) << id; }
    EXPECT_EQ(kit.lfoWaveform(), 0);
    EXPECT_EQ(kit.lfoChannelOffset(), 1);
}

TEST(QBChorusFlangerTest, TheKnobSetsTheSweepRateAndTheWetDryTheMix) {
    auto flanger = onFlanger(0.5f);
    flanger->setWetDryValue(0.25f);
    // The knob maps linearly onto 0.05 to 5.0: 0.05 + 4.95 * 0.5 = 2.525.
    EXPECT_FLOAT_EQ(flanger->kitValue(), 2.525f);
    EffectRenderer(*flanger).renderMono(std::vector<float>(256, 0.0f));
    EXPECT_FLOAT_EQ(flanger->kit()->parameter(ChorusFlangerKit::kRate), 2.525f);
    EXPECT_FLOAT_EQ(flanger->kit()->parameter(ChorusFlangerKit::kMix), 0.25f);
    EXPECT_FLOAT_EQ(flanger->parameterValue(), 0.5f);
    flanger->setParameterValue(0.0f);
    EXPECT_FLOAT_EQ(flanger->kitValue(), 0.05f);
    flanger->setParameterValue(1.0f);
    EXPECT_FLOAT_EQ(flanger->kitValue(), 5.0f);
}

TEST(QBChorusFlangerTest, APresetChangesTheSoundButKeepsKnobAndMix) {
    auto flanger = onFlanger(0.2f);
    EffectRenderer renderer(*flanger);
    renderer.renderMono(std::vector<float>(256, 0.0f));
    flanger->setPresetValue(0);
    flanger->setPresetValue(9);  // no such preset: ignored
    renderer.renderMono(std::vector<float>(256, 0.0f));
    // A kit fresh from its constructor serves as the reference for preset 0; the ignored 9 must
    // not move the base delay away from it.
    ChorusFlangerKit chorus(2, 44100.0f);
    EXPECT_FLOAT_EQ(flanger->kit()->parameter(ChorusFlangerKit::kBaseDelay), chorus.parameter(ChorusFlangerKit::kBaseDelay));
    EXPECT_FLOAT_EQ(flanger->kit()->parameter(ChorusFlangerKit::kRate), 0.05f + 4.95f * 0.2f);
    EXPECT_FLOAT_EQ(flanger->kit()->parameter(ChorusFlangerKit::kMix), 1.0f);
}

TEST(QBChorusFlangerTest, BypassAndOffLeaveTheBufferAndTheRangesAreAnswered) {
    const std::vector<float> noise = SignalProbe::noise(4096, 4, 0.5f);
    auto flanger = onFlanger(0.5f);
    // Shows first that the effect changes this noise, otherwise the two equalities below would
    // prove nothing.
    EXPECT_NE(EffectRenderer(*flanger).renderMono(noise), noise);
    flanger->setBypass(true);
    EXPECT_EQ(EffectRenderer(*flanger).renderMono(noise), noise);
    flanger->setBypass(false);
    flanger->setEnabled(false);
    EXPECT_EQ(EffectRenderer(*flanger).renderMono(noise), noise);
    const float maxima[] = {0.1f, 5.0f, 0.15f, 0.9999f, 1.0f, 1.0f, 0.9999f, 1.0f, 1.0f};
    for (int id = 0; id < 9; ++id) {
        EXPECT_FLOAT_EQ(QBChorusFlanger::maxValueForParamID(id), maxima[id]) << id;
        EXPECT_FLOAT_EQ(QBChorusFlanger::minValueForParamID(id), id == 1 ? 0.05f : 0.0f) << id;
    }
}
