/*
 * Checks the phaser wrapper against the kit it drives: the values it starts with, the range of
 * each parameter, and how the knob and the wet/dry shape the sound. The knob acts as the sweep
 * rate, so at 0 the sweep stands still and the response can be measured at two moments and
 * compared.
 */
#include "Classes/effects/QBPhaser.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {
const platform::StreamFormat kFormat = platform::StreamFormat::render(2);
}  // namespace

TEST(QBPhaserTest, StartsWithItsValuesAndTheKnobSetsTheRate) {
    auto phaser = platform::make<QBPhaser>();
    ASSERT_TRUE(phaser->initWithFormat(kFormat, 512));
    phaser->setParameterValue(0.5f);
    phaser->setEnabled(true);
    // The knob is scaled by its parameter's maximum: 0.5 x 3.0 = 1.5, the value at index 1 in both
    // tables below.
    EXPECT_FLOAT_EQ(phaser->kitValue(), 1.5f);
    EffectRenderer(*phaser).renderMono(std::vector<float>(256, 0.0f));
    const float starting[] = {0.170833f, 1.5f, 0.779089f, 0.7875f, 0.454167f, 0.0f, 0.5f, 1.0f};
    for (int id = 0; id < PhaserKit::kParameterCount; ++id)
        EXPECT_FLOAT_EQ(phaser->kit()->parameter(id), starting[id]) << id;
    EXPECT_EQ(phaser->kit()->stageCount(), 6);
    EXPECT_FALSE(phaser->kit()->isBypassed());
    EXPECT_FLOAT_EQ(phaser->parameterValue(), 0.5f);
    const float maxima[] = {1.0f, 3.0f, 0.9999f, 1.0f, 1.0f, 0.999f, 1.0f, 1.0f};
    for (int id = 0; id < 8; ++id) {
        EXPECT_FLOAT_EQ(QBPhaser::maxValueForParamID(id), maxima[id]) << id;
        EXPECT_FLOAT_EQ(QBPhaser::minValueForParamID(id), 0.0f) << id;
    }
}

TEST(QBPhaserTest, AtKnobZeroTheNotchStandsStillAndTheWetDryTakesItAway) {
    // Builds a new phaser, lets it run for `from` silent frames, then measures its impulse
    // response at 1000 Hz. A moving sweep would give different answers for 0 and 44100 frames.
    const auto notchAt = [](float wetDry, std::size_t from) {
        auto phaser = platform::make<QBPhaser>();
        EXPECT_TRUE(phaser->initWithFormat(kFormat, 512));
        phaser->setParameterValue(0.0f);
        phaser->setWetDryValue(wetDry);
        phaser->setEnabled(true);
        EffectRenderer renderer(*phaser);
        renderer.renderMono(std::vector<float>(from, 0.0f));
        return SignalProbe::responseDb(renderer.renderMono(SignalProbe::impulse(8192, 0)), 1000.0);
    };
    // A standing sweep: the response is the same a second later.
    EXPECT_NEAR(notchAt(1.0f, 0), notchAt(1.0f, 44100), 0.01);
    // Fully dry, the impulse comes back as it went in.
    EXPECT_NEAR(notchAt(0.0f, 0), 0.0, 0.01);
}
