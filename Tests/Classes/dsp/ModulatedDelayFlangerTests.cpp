/*
 * These tests drive a stereo flanger whose output mixes the dry input with a delayed, swept copy
 * that can also feed back into the delay. They read its behaviour off impulses, sines, noise and
 * silence. A helper builds one known comb, and the tests alter it. The order of calls matters:
 * settings made before prepare hold from the first frame, while those made afterwards glide in as
 * blocks are rendered. Rendering works in place, so a test that needs its input again has to keep
 * or rebuild it.
 */
#include "Classes/dsp/ModulatedDelayFlanger.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using qbtest::SignalProbe;
using Shape = ModulatedDelayFlanger::Shape;

namespace {

// A plain comb: the input plus its swept copy, so each notch sits at 1 / (2 × delay).
std::unique_ptr<ModulatedDelayFlanger> makeComb(float phasePercent) {
    // Feedback stays at zero, so an impulse gives just two pulses, itself and one copy. prepare
    // comes last so that these settings are in force at frame 0 and the sweep timing can be
    // counted from there.
    auto flanger = std::make_unique<ModulatedDelayFlanger>();
    flanger->setGainDb(0.0f);
    flanger->setDryPercent(100.0f);
    flanger->setFeedforwardPercent(100.0f);
    flanger->setFeedbackPercent(0.0f);
    flanger->setDelayMs(2.5f);
    flanger->setDepthPercent(60.0f);
    flanger->setRateHz(0.5f);
    flanger->setShape(Shape::sine);
    flanger->setPhasePercent(phasePercent);
    flanger->prepare(SignalProbe::kSampleRateHz);
    return flanger;
}

// Copies count samples starting at from. The range is not checked, so from + count must not exceed
// the size; the trough window in the sweep test ends exactly at the end of its buffer.
std::vector<float> window(const std::vector<float>& samples, std::size_t from, std::size_t count) {
    return {samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// At 0.5 Hz a quarter period is 22,050 frames: the sweep peaks there (delay 2.5 × 1.6 = 4 ms,
// notch 125 Hz) and bottoms out three quarters in (1 ms, notch 500 Hz).
TEST(ModulatedDelayFlangerTest, NotchFollowsTheSweepAndTheRightChannelLeadsByThePhase) {
    auto flanger = makeComb(50.0f);
    constexpr std::size_t kPeak = 22050;
    constexpr std::size_t kTrough = 66150;
    constexpr std::size_t kResponse = 2048;
    std::vector<float> left(kTrough + kResponse, 0.0f);
    // One impulse per sweep position samples the moving comb there. Without feedback the longest
    // echo comes 4 ms, about 176 frames, later, so each response fits its 2048-frame window and
    // the first cannot reach the second.
    left[kPeak] = left[kTrough] = 1.0f;
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*flanger, left, right, 512);

    // The search range has to hold one notch only. A comb notches again at three times its first
    // notch, so for 125 Hz the range of 87.5 to 175 Hz leaves out the next one at 375 Hz.
    const auto notch = [](const std::vector<float>& response, double expectedHz) {
        return SignalProbe::deepestNotchHz(response, 0.7 * expectedHz, 1.4 * expectedHz);
    };
    EXPECT_NEAR(notch(window(left, kPeak, kResponse), 125.0), 125.0, 3.0);
    EXPECT_NEAR(notch(window(left, kTrough, kResponse), 500.0), 500.0, 10.0);
    EXPECT_NEAR(notch(window(right, kPeak, kResponse), 500.0), 500.0, 10.0);  // half a cycle ahead
    EXPECT_NEAR(notch(window(right, kTrough, kResponse), 125.0), 125.0, 3.0);
    // Where one position notches, the other passes.
    EXPECT_LT(SignalProbe::responseDb(window(left, kPeak, kResponse), 125.0), -30.0);
    // With a 1 ms delay the copy of a 125 Hz tone lags by 45 degrees, so the two add up to about
    // 1.85 times the input, or 5.3 dB.
    EXPECT_GT(SignalProbe::responseDb(window(left, kTrough, kResponse), 125.0), 0.0);
}

TEST(ModulatedDelayFlangerTest, FeedbackRepeatsTheDelayedSignal) {
    auto flanger = makeComb(0.0f);
    flanger->setDepthPercent(0.0f);
    flanger->setDryPercent(0.0f);
    flanger->setFeedbackPercent(50.0f);
    flanger->setDelayMs(10.0f);  // 441 frames
    // Preparing again puts the changed settings in force from frame 0. A delay still gliding from
    // 2.5 to 10 ms would smear the echoes away from exact multiples of 441.
    flanger->prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::impulse(1400, 0);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*flanger, left, right, 512);
    EXPECT_EQ(left[0], 0.0f);  // no dry signal
    EXPECT_NEAR(left[441], 1.0f, 1e-6);
    EXPECT_NEAR(left[882], 0.5f, 1e-6);
    EXPECT_NEAR(right[1323], 0.25f, 1e-6);
    // With the three echoes removed nothing may remain. The buffer ends at 1400, before the fourth
    // echo would arrive at frame 1764.
    left[441] = left[882] = left[1323] = 0.0f;
    EXPECT_LT(SignalProbe::peak(left), 1e-6);
}

TEST(ModulatedDelayFlangerTest, SettingJumpsOnASineGlideWithoutAClick) {
    auto flanger = makeComb(0.0f);
    constexpr float kAmplitude = 0.25f;
    std::vector<float> left = SignalProbe::sine(500.0, 3 * 44100, kAmplitude);
    std::vector<float> right = left;
    for (std::size_t done = 0; done < left.size(); done += 512) {
        // done moves in steps of 512, so this equality is met once, at frame 30720, when the sweep
        // has long been running. A value that is no multiple of the block size would never match.
        if (done == 512 * 60) {
            flanger->setDelayMs(10.0f);
            flanger->setDepthPercent(100.0f);
            flanger->setRateHz(8.0f);
            flanger->setPhasePercent(50.0f);
            flanger->setFeedforwardPercent(-100.0f);
        }
        flanger->process(left.data() + done, right.data() + done, std::min<std::size_t>(512, left.size() - done));
    }
    // Input plus copy stays within 2 × amplitude, and the swept copy's rate changes by the
    // delay's slew (at most 2π × 8 Hz × 10 ms, about 0.5), so each frame moves by less than
    // amplitude × w × (1 + 1.5); a click would step by a good part of the amplitude.
    const double w = 2.0 * 3.14159265 * 500.0 / 44100.0;
    // With w about 0.071 the limit comes to 0.25 × 0.071 × 2.5, about 0.045 per frame.
    EXPECT_LT(SignalProbe::largestStep(left), kAmplitude * w * 2.5);
    EXPECT_LT(SignalProbe::largestStep(right), kAmplitude * w * 2.5);
}

TEST(ModulatedDelayFlangerTest, RingsOutToExactSilenceWithoutDenormals) {
    auto flanger = makeComb(0.0f);
    flanger->setFeedbackPercent(97.0f);
    flanger->prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::impulse(5 * 44100, 0);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*flanger, left, right, 512);
    EXPECT_FALSE(SignalProbe::anyDenormal(left));
    // Only the fifth second is checked. At 2.5 ms a pass, four seconds hold 1600 passes, and 0.97
    // to that power is about 7e-22, which a float still holds as nonzero. Exact zero therefore
    // asks for a tail that is cut off, not one that has merely decayed.
    EXPECT_EQ(SignalProbe::peak(std::vector<float>(left.end() - 44100, left.end())), 0.0);
}

TEST(ModulatedDelayFlangerTest, RendersWithoutAllocatingAfterWarmUp) {
    auto flanger = makeComb(0.0f);
    // Both changes come after prepare, so the count covers the work of gliding and not just the
    // settled state.
    flanger->setFeedbackPercent(85.0f);  // glides while counted
    flanger->setDelayMs(1.3f);
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(*flanger, 512, 200), 0u);
}

TEST(ModulatedDelayFlangerTest, ResetEmptiesTheDelayAndRestartsTheSweep) {
    auto flanger = makeComb(0.0f);
    flanger->setFeedbackPercent(90.0f);
    std::vector<float> left = SignalProbe::noise(10000, 5);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*flanger, left, right, 512);
    flanger->reset();
    // 4096 frames span the longest delay of 176 frames many times over, so anything left in the
    // delay line or its feedback would show up as a nonzero sample.
    std::vector<float> silenceLeft(4096, 0.0f), silenceRight(4096, 0.0f);
    SignalProbe::processInBlocks(*flanger, silenceLeft, silenceRight, 512);
    EXPECT_EQ(SignalProbe::peak(silenceLeft), 0.0);
    EXPECT_EQ(SignalProbe::peak(silenceRight), 0.0);
}

struct ExtremeCase {
    float feedbackPercent;
    float feedforwardPercent;
    float delayMs;
    float depthPercent;
    float rateHz;
    Shape shape;
    std::size_t blockFrames;
};

class ModulatedDelayFlangerExtremeTest : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ModulatedDelayFlangerExtremeTest, StaysFiniteOnLoudNoise) {
    const ExtremeCase c = GetParam();
    ModulatedDelayFlanger flanger;
    flanger.setGainDb(20.0f);
    flanger.setFeedbackPercent(c.feedbackPercent);
    flanger.setFeedforwardPercent(c.feedforwardPercent);
    flanger.setDelayMs(c.delayMs);
    flanger.setDepthPercent(c.depthPercent);
    flanger.setRateHz(c.rateHz);
    flanger.setShape(c.shape);
    flanger.setPhasePercent(100.0f);
    flanger.prepare(96000.0);
    std::vector<float> left = SignalProbe::noise(2 * 96000, 21);
    std::vector<float> right = SignalProbe::noise(2 * 96000, 22);
    // Each channel gets a different kind of broken value at a different frame. With feedback at
    // full strength, one that entered the loop would come round again and spoil later samples,
    // which the checks below would catch.
    left[5000] = std::numeric_limits<float>::quiet_NaN();
    right[7000] = std::numeric_limits<float>::infinity();
    SignalProbe::processInBlocks(flanger, left, right, c.blockFrames);
    left[5000] = right[7000] = 0.0f;  // the broken samples themselves pass through
    EXPECT_TRUE(SignalProbe::allFinite(left));
    EXPECT_TRUE(SignalProbe::allFinite(right));
    // A gain of 20 dB is a factor of 10, so the limit works out at just over 650.
    EXPECT_LT(SignalProbe::peak(left), 10.0 * (1.0 + 64.0) * 1.0001);
}

// The rows pair both signs of full feedback with the ends of the other settings: a delay of zero
// under full depth, a sweep standing still at rate 0, and blocks from a single frame up to 4096.
INSTANTIATE_TEST_SUITE_P(Table, ModulatedDelayFlangerExtremeTest,
                         ::testing::Values(ExtremeCase{100.0f, 100.0f, 10.0f, 100.0f, 20.0f, Shape::triangle, 4096},
                                           ExtremeCase{-100.0f, -100.0f, 0.0f, 100.0f, 20.0f, Shape::sine, 1},
                                           ExtremeCase{100.0f, 100.0f, 0.1f, 0.0f, 0.0f, Shape::sine, 333},
                                           ExtremeCase{-100.0f, 100.0f, 10.0f, 100.0f, 0.01f, Shape::triangle, 64}));

}  // namespace
