#include "Classes/dsp/WetDryMix.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using qbtest::SignalProbe;

namespace {

// Turns the signal upside down and notes the longest block it was handed.
struct Inverter {
    std::uint32_t longestBlock = 0;
    void process(float* left, float* right, std::uint32_t frames) noexcept {
        longestBlock = std::max(longestBlock, frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            left[i] = -left[i];
            right[i] = -right[i];
        }
    }
};

struct MixCase {
    float wetDry;
    float expectedFactor;  // out = factor × in, for the inverter
};

class WetDryMixLevelTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(WetDryMixLevelTest, MixesDryAndProcessedLinearly) {
    WetDryMix mix;
    mix.setWetDry(GetParam().wetDry);
    mix.prepare(SignalProbe::kSampleRateHz, 512);
    Inverter inverter;
    std::vector<float> left = SignalProbe::noise(2000, 1);
    std::vector<float> right = SignalProbe::noise(2000, 2);
    const std::vector<float> inputLeft = left;
    const std::vector<float> inputRight = right;
    mix.process(inverter, left.data(), right.data(), 2000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_NEAR(left[i], GetParam().expectedFactor * inputLeft[i], 1e-6) << i;
        ASSERT_NEAR(right[i], GetParam().expectedFactor * inputRight[i], 1e-6) << i;
    }
}

// 0.25 is 75 % dry plus 25 % processed; the clamps keep the mix within dry and wet.
INSTANTIATE_TEST_SUITE_P(Table, WetDryMixLevelTest,
                         ::testing::Values(MixCase{1.0f, -1.0f}, MixCase{0.0f, 1.0f}, MixCase{0.25f, 0.5f},
                                           MixCase{0.5f, 0.0f}, MixCase{7.0f, -1.0f}, MixCase{-2.0f, 1.0f}));

TEST(WetDryMixTest, HandsTheEffectPiecesNoLongerThanPrepared) {
    WetDryMix mix;
    mix.setWetDry(0.5f);
    mix.prepare(SignalProbe::kSampleRateHz, 256);
    Inverter inverter;
    std::vector<float> left(1000, 1.0f), right(1000, 1.0f);
    mix.process(inverter, left.data(), right.data(), 1000);
    EXPECT_EQ(inverter.longestBlock, 256u);
    EXPECT_EQ(SignalProbe::peak(left), 0.0);  // every piece mixed, none left out
}

TEST(WetDryMixTest, SwitchingFromDryToWetOnASineGlidesWithoutAClick) {
    WetDryMix mix;
    mix.setWetDry(0.0f);
    mix.prepare(SignalProbe::kSampleRateHz, 512);
    Inverter inverter;
    constexpr float kAmplitude = 0.5f;
    std::vector<float> left = SignalProbe::sine(200.0, 8192, kAmplitude);
    std::vector<float> right = left;
    for (std::size_t done = 0; done < left.size(); done += 512) {
        if (done == 2048)
            mix.setWetDry(1.0f);
        mix.process(inverter, left.data() + done, right.data() + done, 512);
    }
    // Inverting at once would step by up to twice the amplitude; the glide over 882 frames adds
    // at most 2 × amplitude / 882 to the sine's own step.
    const double w = 2.0 * std::numbers::pi * 200.0 / 44100.0;
    EXPECT_LT(SignalProbe::largestStep(left), kAmplitude * (w + 2.0 / 882.0) * 1.01);
    EXPECT_NEAR(left.back(), -SignalProbe::sine(200.0, 8192, kAmplitude).back(), 1e-6);  // fully wet by the end
}

// The mix as a wrapper runs it: the effect inside, handed blocks through the mix.
struct MixedInverter {
    WetDryMix mix;
    Inverter inverter;
    void process(float* left, float* right, std::uint32_t frames) noexcept { mix.process(inverter, left, right, frames); }
};

TEST(WetDryMixTest, RendersWithoutAllocatingAfterWarmUp) {
    MixedInverter mixed;
    mixed.mix.prepare(SignalProbe::kSampleRateHz, 256);
    mixed.mix.setWetDry(0.3f);  // glides while counted
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(mixed, 1024, 200), 0u);
}

TEST(WetDryMixTest, IgnoresANonFiniteValue) {
    WetDryMix mix;
    mix.setWetDry(0.3f);
    mix.setWetDry(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(mix.wetDry(), 0.3f);
}

}  // namespace
