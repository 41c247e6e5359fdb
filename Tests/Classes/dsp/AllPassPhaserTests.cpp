/*
 * Measures the phaser from outside: impulses, sines and noise go in, and the output is searched
 * for notches, steps, denormals and leftovers. Notches arise because the phase-shifted copy is
 * added to the dry signal and cancels it where it arrives half a turn late. Settings made before
 * prepare() hold from the first sample, while those made after it are approached during
 * processing. Tests therefore call prepare() again when they need exact levels at once, and leave
 * it out when the transition itself is under test.
 */
#include "Classes/dsp/AllPassPhaser.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using qbtest::SignalProbe;
using Shape = AllPassPhaser::Shape;

namespace {

// Dry and wet are equally loud so that notches are deep, and without feedback their places follow
// from the stage phases alone. prepare() comes last so that these settings apply from the first
// sample.
std::unique_ptr<AllPassPhaser> makePhaser(int stages, float phasePercent) {
    auto phaser = std::make_unique<AllPassPhaser>();
    phaser->setGainDb(0.0f);
    phaser->setDryPercent(100.0f);
    phaser->setWetPercent(100.0f);
    phaser->setFeedbackPercent(0.0f);
    phaser->setStages(stages);
    phaser->setDepthPercent(100.0f);
    phaser->setRateHz(0.5f);
    phaser->setShape(Shape::sine);
    phaser->setPhasePercent(phasePercent);
    phaser->prepare(SignalProbe::kSampleRateHz);
    return phaser;
}

// Four stages turn the phase by 180° where each turns it by 45°: for a stage with corner fc
// that is where tan(πf/fs) = tan(πfc/fs) × tan(π/8).
double firstNotchHz(double cornerHz) {
    // The tangents allow for the frequency warping of the digital filter. At 44,100 Hz a corner of
    // 200 Hz puts the notch at about 83 Hz, and one of 6,400 Hz at about 2,813 Hz rather than the
    // unwarped 2,651 Hz.
    const double fs = SignalProbe::kSampleRateHz;
    return fs / std::numbers::pi * std::atan(std::tan(std::numbers::pi * cornerHz / fs) * std::tan(std::numbers::pi / 8.0));
}

// Needs from + count to be no more than the size; the window at kTrough ends exactly at the end of
// the signal.
std::vector<float> window(const std::vector<float>& samples, std::size_t from, std::size_t count) {
    return {samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// At 0.5 Hz the sweep peaks a quarter period in (corner 200 Hz × 2^5 = 6.4 kHz) and bottoms out
// three quarters in (corner 200 Hz).
TEST(AllPassPhaserTest, NotchFollowsTheSweepAndTheRightChannelLeadsByThePhase) {
    auto phaser = makePhaser(4, 50.0f);
    // One cycle takes 2 s or 88,200 samples, so the extremes fall at 22,050 and 66,150. There the
    // sweep turns round and moves least during the 4,096 samples (93 ms) of response that are
    // analysed.
    constexpr std::size_t kPeak = 22050;
    constexpr std::size_t kTrough = 66150;
    constexpr std::size_t kResponse = 4096;
    std::vector<float> left(kTrough + kResponse, 0.0f);
    left[kPeak] = left[kTrough] = 1.0f;
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*phaser, left, right, 512);

    const double high = firstNotchHz(6400.0);
    const double low = firstNotchHz(200.0);
    const auto notch = [](const std::vector<float>& response, double expectedHz) {
        // The narrow range keeps out the second notch, where each stage turns the phase by 135°;
        // it lies more than four times higher.
        return SignalProbe::deepestNotchHz(response, 0.7 * expectedHz, 1.4 * expectedHz);
    };
    EXPECT_NEAR(notch(window(left, kPeak, kResponse), high), high, 0.03 * high);
    EXPECT_NEAR(notch(window(left, kTrough, kResponse), low), low, 0.03 * low);
    EXPECT_NEAR(notch(window(right, kPeak, kResponse), low), low, 0.03 * low);  // half a cycle ahead
    EXPECT_NEAR(notch(window(right, kTrough, kResponse), high), high, 0.03 * high);
    EXPECT_LT(SignalProbe::responseDb(window(left, kPeak, kResponse), high), -20.0);
    // With the corner at 200 Hz the four stages turn this frequency by about 688°, 32° short of
    // two whole turns, so dry and wet add up to nearly 5.7 dB. The notch has moved away and isn't
    // a fixed dip.
    EXPECT_GT(SignalProbe::responseDb(window(left, kTrough, kResponse), high), 3.0);
}

TEST(AllPassPhaserTest, WithoutStagesOrWetSignalItPassesTheDryPart) {
    auto phaser = makePhaser(0, 0.0f);
    phaser->setDryPercent(50.0f);
    phaser->setWetPercent(25.0f);
    // Without this second prepare() the first samples would still be on their way from the 100 %
    // levels set by makePhaser().
    phaser->prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::noise(1000, 4);
    std::vector<float> right = left;
    const std::vector<float> input = left;
    SignalProbe::processInBlocks(*phaser, left, right, 256);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(left[i], 0.75f * input[i], 1e-6) << i;  // no stages: the chain is a wire
}

TEST(AllPassPhaserTest, SettingJumpsOnASineGlideWithoutAClick) {
    auto phaser = makePhaser(12, 0.0f);
    phaser->setDepthPercent(0.0f);
    phaser->prepare(SignalProbe::kSampleRateHz);
    constexpr float kAmplitude = 0.25f;
    std::vector<float> left = SignalProbe::sine(500.0, 3 * 44100, kAmplitude);
    std::vector<float> right = left;
    for (std::size_t done = 0; done < left.size(); done += 512) {
        // The jump comes between two blocks in mid-signal, with no prepare() after it. Turning the
        // wet part from 100 % to −100 % inverts the copy, the hardest change for the glide to
        // hide. The limit checked below is 0.25 × 0.0712 × 3 = 0.053 per sample.
        if (done == 512 * 60) {
            phaser->setDepthPercent(100.0f);
            phaser->setWetPercent(-100.0f);
            phaser->setRateHz(4.0f);
            phaser->setPhasePercent(50.0f);
        }
        phaser->process(left.data() + done, right.data() + done, std::min<std::size_t>(512, left.size() - done));
    }
    // Dry plus an all-passed copy stays within 2 × amplitude; the sweep bends the copy's phase
    // by a fraction of the input's own rate. A click would step by a good part of the amplitude.
    const double w = 2.0 * std::numbers::pi * 500.0 / 44100.0;
    EXPECT_LT(SignalProbe::largestStep(left), kAmplitude * w * 3.0);
    EXPECT_LT(SignalProbe::largestStep(right), kAmplitude * w * 3.0);
}

TEST(AllPassPhaserTest, RingsOutToExactSilenceWithoutDenormals) {
    auto phaser = makePhaser(23, 0.0f);
    phaser->setFeedbackPercent(-85.0f);
    phaser->prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::impulse(5 * 44100, 0);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*phaser, left, right, 512);
    EXPECT_FALSE(SignalProbe::anyDenormal(left));
    // Exactly zero, not just quiet: a feedback loop that only decays would pass through denormal
    // values on its way down, so tiny state has to be flushed.
    EXPECT_EQ(SignalProbe::peak(std::vector<float>(left.end() - 44100, left.end())), 0.0);
}

TEST(AllPassPhaserTest, RendersWithoutAllocatingAfterWarmUp) {
    auto phaser = makePhaser(23, 0.0f);
    phaser->setFeedbackPercent(-85.0f);  // glides while counted
    phaser->setStages(3);
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(*phaser, 512, 200), 0u);
}

TEST(AllPassPhaserTest, ResetClearsTheStages) {
    auto phaser = makePhaser(23, 0.0f);
    phaser->setFeedbackPercent(-85.0f);
    std::vector<float> left = SignalProbe::noise(10000, 6);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*phaser, left, right, 512);
    // The noise has filled 23 stages and the feedback path; silence must now give exact zeros, as
    // after a fresh start.
    phaser->reset();
    std::vector<float> silenceLeft(4096, 0.0f), silenceRight(4096, 0.0f);
    SignalProbe::processInBlocks(*phaser, silenceLeft, silenceRight, 512);
    EXPECT_EQ(SignalProbe::peak(silenceLeft), 0.0);
    EXPECT_EQ(SignalProbe::peak(silenceRight), 0.0);
}

struct ExtremeCase {
    float feedbackPercent;
    float wetPercent;
    int stages;
    float rateHz;
    Shape shape;
    std::size_t blockFrames;
};

class AllPassPhaserExtremeTest : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(AllPassPhaserExtremeTest, StaysFiniteOnLoudNoise) {
    const ExtremeCase c = GetParam();
    AllPassPhaser phaser;
    phaser.setGainDb(20.0f);
    phaser.setFeedbackPercent(c.feedbackPercent);
    phaser.setWetPercent(c.wetPercent);
    phaser.setStages(c.stages);
    phaser.setDepthPercent(100.0f);
    phaser.setRateHz(c.rateHz);
    phaser.setShape(c.shape);
    phaser.setPhasePercent(100.0f);
    phaser.prepare(22050.0);
    std::vector<float> left = SignalProbe::noise(2 * 22050, 31);
    std::vector<float> right = SignalProbe::noise(2 * 22050, 32);
    left[5000] = std::numeric_limits<float>::quiet_NaN();
    right[7000] = -std::numeric_limits<float>::infinity();
    SignalProbe::processInBlocks(phaser, left, right, c.blockFrames);
    // Switching the stage count while running must not break anything either.
    phaser.setStages(c.stages == 0 ? 32 : 0);
    // The second pass takes the first one's output, in which the NaN and the infinity are still
    // present, so they meet the new stage count too. The count changes in each case: 0 becomes 32
    // and anything else becomes 0.
    SignalProbe::processInBlocks(phaser, left, right, c.blockFrames);
    left[5000] = right[7000] = 0.0f;  // the broken samples themselves pass through
    EXPECT_TRUE(SignalProbe::allFinite(left));
    EXPECT_TRUE(SignalProbe::allFinite(right));
}

// Pairs full feedback of either sign with the highest stage count, and block sizes from a single
// frame to 4,096. The last row stops the sweep and has no stages.
INSTANTIATE_TEST_SUITE_P(Table, AllPassPhaserExtremeTest,
                         ::testing::Values(ExtremeCase{100.0f, 100.0f, 32, 20.0f, Shape::triangle, 4096},
                                           ExtremeCase{-100.0f, -100.0f, 32, 20.0f, Shape::sine, 1},
                                           ExtremeCase{-92.0f, -80.0f, 3, 0.2f, Shape::sine, 333},
                                           ExtremeCase{100.0f, 100.0f, 0, 0.0f, Shape::triangle, 64}));

}  // namespace
