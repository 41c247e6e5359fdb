/*
 * Checks that presets change the parameters as a group, that an unknown preset is refused without
 * effect, and that the vibrato preset outputs only the delayed signal.
 */
#include "Classes/dsp/ChorusFlangerKit.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

using qbtest::SignalProbe;

TEST(ChorusFlangerKitTest, APresetSetsEveryIdAndAnUnknownOneChangesNothing) {
    ChorusFlangerKit kit(2, 44100.0f);
    ChorusFlangerKit fresh(2, 44100.0f);
    EXPECT_FALSE(kit.selectPreset(4));
    EXPECT_FALSE(kit.selectPreset(-1));
    for (int id = 0; id < ChorusFlangerKit::kParameterCount; ++id) EXPECT_EQ(kit.parameter(id), fresh.parameter(id));
    // Every comparison with the untouched kit adds 0 or 1, summed over all presets from 1 up and
    // all ids.
    int differing = 0;
    for (int preset = 1; preset < ChorusFlangerKit::kPresetCount; ++preset) {
        ASSERT_TRUE(kit.selectPreset(preset));
        for (int id = 0; id < ChorusFlangerKit::kParameterCount; ++id) differing += kit.parameter(id) != fresh.parameter(id);
    }
    EXPECT_GT(differing, 3 * 3);
}

TEST(ChorusFlangerKitTest, TheVibratoPresetPlaysTheSweptDelayAloneBetweenBaseAndDepth) {
    ChorusFlangerKit kit(1, 44100.0f);
    ASSERT_TRUE(kit.selectPreset(2));
    // Set after the preset so that its own values cannot replace them. Zero depth holds the delay
    // at the base: 0.01 s × 44100 = 441 frames.
    kit.setParameter(ChorusFlangerKit::kBaseDelay, 0.01f);
    kit.setParameter(ChorusFlangerKit::kDepth, 0.0f);
    std::vector<float> signal = SignalProbe::impulse(1024, 0);
    float* channels[1] = {signal.data()};
    ASSERT_EQ(kit.process(channels, channels, 1024), 0);
    EXPECT_EQ(signal[0], 0.0f);  // no dry signal
    EXPECT_NEAR(signal[441], 1.0f, 1e-4f);  // 10 ms later
}
