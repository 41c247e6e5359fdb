/*
 * Sends clicks, tones, noise and silence through a FeedbackEcho and checks where its repeats land,
 * how loud they are and how they end. Most tests get a prepared echo from makeEcho(), render in
 * place on a left and right buffer, then inspect the result with SignalProbe. The others cover
 * delay limits, jumps of the delay during playback, broken input and allocation while rendering.
 */
#include "Classes/dsp/FeedbackEcho.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qbtest::SignalProbe;

namespace {

// Applies the settings before prepare(), so that rendering starts with them already in place; a
// delay changed afterwards is cross-faded instead. The echo is built for delays up to 1000 ms.
std::unique_ptr<FeedbackEcho> makeEcho(float delayMs, float feedbackPercent, float mixPercent = 100.0f) {
    auto echo = std::make_unique<FeedbackEcho>(1000.0f);
    echo->setGainDb(0.0f);
    echo->setDelayMs(delayMs);
    echo->setFeedbackPercent(feedbackPercent);
    echo->setMixPercent(mixPercent);
    echo->prepare(SignalProbe::kSampleRateHz);
    return echo;
}

struct SpacingCase {
    float delayMs;
    std::size_t delayFrames;  // at 44,100 Hz
    float feedbackPercent;
    std::size_t blockFrames;
};

class FeedbackEchoSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(FeedbackEchoSpacingTest, RepeatsAClickAtTheDelayDecayingByTheFeedback) {
    const SpacingCase c = GetParam();
    auto echo = makeEcho(c.delayMs, c.feedbackPercent);
    constexpr std::size_t kClickAt = 100;
    // Leaves room for the click, five repeats and a few frames more: with a delay of 4410 the last
    // repeat falls at 22150 of 22160 frames.
    const std::size_t frames = kClickAt + 5 * c.delayFrames + 10;
    std::vector<float> left = SignalProbe::impulse(frames, kClickAt);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*echo, left, right, c.blockFrames);

    EXPECT_FLOAT_EQ(left[kClickAt], 1.0f);  // the dry click passes unchanged
    const double feedback = c.feedbackPercent / 100.0;
    for (int repeat = 1; repeat <= 5; ++repeat) {
        const std::size_t at = kClickAt + repeat * c.delayFrames;
        // The feedback acts from the second repeat on. At 60 percent the levels are 1, 0.6, 0.36,
        // 0.216 and 0.1296.
        EXPECT_NEAR(left[at], std::pow(feedback, repeat - 1), 1e-5) << "repeat " << repeat;
        EXPECT_NEAR(right[at], std::pow(feedback, repeat - 1), 1e-5) << "repeat " << repeat;
        // Each checked repeat is cleared, so the peak measured after the loop shows only sound
        // that should not be there.
        left[at] = right[at] = 0.0f;
    }
    left[kClickAt] = right[kClickAt] = 0.0f;
    EXPECT_LT(SignalProbe::peak(left), 1e-6);  // nothing between the repeats
    EXPECT_LT(SignalProbe::peak(right), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, FeedbackEchoSpacingTest,
                         ::testing::Values(SpacingCase{100.0f, 4410, 60.0f, 512},
                                           SpacingCase{250.0f, 11025, 60.0f, 4096},
                                           SpacingCase{500.0f, 22050, 30.0f, 100},
                                           SpacingCase{20.0f, 882, 90.0f, 7}));

TEST(FeedbackEchoTest, MixSetsTheLevelOfTheRepeatsAndGainScalesEverything) {
    auto echo = makeEcho(10.0f, 50.0f, 40.0f);
    echo->setGainDb(-6.0f);
    // makeEcho() has already prepared the echo at 0 dB, so it is prepared again to have the new
    // gain in force from the very first frame.
    echo->prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::impulse(2000, 0);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*echo, left, right, 512);
    const double gain = std::pow(10.0, -6.0 / 20.0);
    // The mix leaves the dry click alone: it comes out at the gain of about 0.501, the first
    // repeat at 0.4 of that (0.200) and the second at half of the first (0.100).
    EXPECT_NEAR(left[0], gain, 1e-5);
    EXPECT_NEAR(left[441], gain * 0.4, 1e-5);
    EXPECT_NEAR(left[882], gain * 0.4 * 0.5, 1e-5);
}

TEST(FeedbackEchoTest, RepeatsDieOutToExactSilenceWithoutDenormals) {
    auto echo = makeEcho(10.0f, 90.0f);  // 0.9 per 10 ms: below 1e-15 after about 3.3 s
    std::vector<float> left = SignalProbe::impulse(5 * 44100, 0);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*echo, left, right, 512);
    EXPECT_FALSE(SignalProbe::anyDenormal(left));
    // Multiplying alone would still leave about 0.9^400, or 5e-19, where the last second begins,
    // which a float holds without trouble. Exact zero therefore needs the echo to drop such tiny
    // values itself.
    EXPECT_EQ(SignalProbe::peak(std::vector<float>(left.end() - 44100, left.end())), 0.0);
}

TEST(FeedbackEchoTest, RendersWithoutAllocatingAfterWarmUp) {
    auto echo = makeEcho(130.0f, 60.0f);
    echo->setDelayMs(500.0f);  // cross-fades while counted
    echo->setMixPercent(50.0f);
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(*echo, 512, 200), 0u);
}

TEST(FeedbackEchoTest, ResetEmptiesTheDelayMemory) {
    auto echo = makeEcho(50.0f, 80.0f);
    std::vector<float> left = SignalProbe::noise(4096, 3);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(*echo, left, right, 512);
    echo->reset();
    // At 50 ms the delay is 2205 frames, so 8192 frames of silence give leftover noise time to
    // return three times.
    std::vector<float> silenceLeft(8192, 0.0f), silenceRight(8192, 0.0f);
    SignalProbe::processInBlocks(*echo, silenceLeft, silenceRight, 512);
    EXPECT_EQ(SignalProbe::peak(silenceLeft), 0.0);
    EXPECT_EQ(SignalProbe::peak(silenceRight), 0.0);
}

// The echo time follows the deck's tempo and the knob, so it jumps while a sound repeats.
TEST(FeedbackEchoTest, DelayJumpOnASineCrossFadesWithoutAClick) {
    auto echo = makeEcho(500.0f, 60.0f);
    std::vector<float> left = SignalProbe::sine(330.0, 4 * 44100, 0.25f);
    std::vector<float> right = left;
    for (std::size_t done = 0; done < left.size(); done += 512) {
        // The jumps come at about 1.2 s and 2.3 s, when repeats are already sounding. The
        // comparisons only match because done moves in steps of exactly 512.
        if (done == 512 * 100)
            echo->setDelayMs(125.0f);
        if (done == 512 * 200)
            echo->setDelayMs(333.3f);
        echo->process(left.data() + done, right.data() + done, std::min<std::size_t>(512, left.size() - done));
    }
    // The repeats sum to at most 1 / (1 - 0.6) times the input, so the output stays within
    // 0.25 × 3.5; a 330 Hz signal of that size, cross-faded over 10 ms, moves at most by
    // amplitude × (w + 1 / 441) per frame. Switching taps at once would step by up to 1.25.
    const double w = 2.0 * 3.14159265 * 330.0 / 44100.0;
    // With w at about 0.0470 the limit is 0.875 × 0.0493, or about 0.043 per frame.
    EXPECT_LT(SignalProbe::largestStep(left), 0.25 * 3.5 * (w + 1.0 / 441.0));
    EXPECT_LT(SignalProbe::largestStep(right), 0.25 * 3.5 * (w + 1.0 / 441.0));
}

TEST(FeedbackEchoTest, ClampsTheDelayToItsMaximum) {
    // The constructor argument is the longest delay in milliseconds; 5000 is cut to it and -3 is
    // raised to 0.
    FeedbackEcho echo(100.0f);
    echo.setDelayMs(5000.0f);
    EXPECT_FLOAT_EQ(echo.delayMs(), 100.0f);
    echo.setDelayMs(-3.0f);
    EXPECT_FLOAT_EQ(echo.delayMs(), 0.0f);
    echo.setDelayMs(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(echo.delayMs(), 0.0f);
}

TEST(FeedbackEchoTest, RecoversFromANonFiniteInputSample) {
    auto echo = makeEcho(30.0f, 90.0f);
    std::vector<float> left = SignalProbe::sine(500.0, 44100);
    std::vector<float> right = left;
    // The delay is 1323 frames, so a stored NaN would return at frame 2323 and then circulate for
    // good, since NaN times any feedback stays NaN. The right side does the same with an infinity.
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    right[1000] = -std::numeric_limits<float>::infinity();
    SignalProbe::processInBlocks(*echo, left, right, 512);
    left[1000] = right[1000] = 0.0f;  // the broken sample itself passes through
    EXPECT_TRUE(SignalProbe::allFinite(left));
    EXPECT_TRUE(SignalProbe::allFinite(right));
}

struct ExtremeCase {
    float delayMs;
    float feedbackPercent;
    float gainDb;
};

class FeedbackEchoExtremeTest : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(FeedbackEchoExtremeTest, StaysFiniteAndBoundedOnLoudNoise) {
    const ExtremeCase c = GetParam();
    auto echo = makeEcho(c.delayMs, c.feedbackPercent);
    echo->setGainDb(c.gainDb);
    echo->setSmoothMs(1000.0f);
    std::vector<float> left = SignalProbe::noise(10 * 44100, 11);
    std::vector<float> right = SignalProbe::noise(10 * 44100, 12);
    for (std::size_t done = 0; done < left.size(); done += 1024) {
        // Blocks 0, 80, 160 and so on select 1000 ms, blocks 40, 120 and so on 0 ms. The jumps are
        // 40960 frames or about 0.93 s apart, slightly less than the 1000 passed to setSmoothMs().
        if (done % (1024 * 40) == 0)  // jump the delay about once a second
            echo->setDelayMs(done % (1024 * 80) == 0 ? 1000.0f : 0.0f);
        echo->process(left.data() + done, right.data() + done, std::min<std::size_t>(1024, left.size() - done));
    }
    EXPECT_TRUE(SignalProbe::allFinite(left));
    EXPECT_TRUE(SignalProbe::allFinite(right));
    const double gain = std::pow(10.0, c.gainDb / 20.0);
    // Input up to 1 plus repeats that the feedback guard keeps within its ceiling of 64.
    EXPECT_LE(SignalProbe::peak(left), gain * (1.0 + 64.0) * 1.0001);
}

// At 100 percent feedback the repeats do not decay by themselves, so in those rows only the guard
// bounds the sum.
INSTANTIATE_TEST_SUITE_P(Table, FeedbackEchoExtremeTest,
                         ::testing::Values(ExtremeCase{0.0f, 100.0f, 20.0f}, ExtremeCase{1000.0f, 100.0f, 20.0f},
                                           ExtremeCase{1.0f, 100.0f, -20.0f}, ExtremeCase{130.0f, 0.0f, 0.0f}));

}  // namespace
