/*
 * Checks the delay wrapper from the knob to the audible echo. The knob picks a fraction of a beat,
 * the tempo gives the beat's length, and the tests follow the resulting time through kitValue(),
 * the kit's parameter and the frames at which an impulse returns. Further tests cover a tempo
 * change, switching off, a dry mix and oversized blocks.
 */
#include "Classes/effects/QBDelay.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

platform::Ref<QBDelay> onDelay(float knob, float bpm, std::uint32_t maxFrames = 512) {
    auto delay = platform::make<QBDelay>();
    EXPECT_TRUE(delay->initWithFormat(kFormat, maxFrames));
    delay->setBpmValue(bpm);
    delay->setParameterValue(knob);
    delay->setEnabled(true);
    return delay;
}

// Frames of the echoes of an impulse at 0: where |x| rises above `threshold` after a quiet stretch.
std::vector<std::size_t> echoFrames(const std::vector<float>& out, float threshold) {
    std::vector<std::size_t> frames;
    // Starts at frame 1 to pass over the impulse itself. A loud sample counts as an echo after
    // more than 1000 quiet frames, so an echo's ringing is not listed again: loud frames 26460 and
    // 26461 give just 26460, since the first resets `quiet`.
    for (std::size_t i = 1, quiet = 0; i < out.size(); ++i) {
        if (std::fabs(out[i]) > threshold) {
            if (quiet > 1000) frames.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return frames;
}

}  // namespace

struct DelayTimeCase {
    float knob;
    float bpm;
    double seconds;
};

class QBDelayTimeTest : public ::testing::TestWithParam<DelayTimeCase> {};

TEST_P(QBDelayTimeTest, TheKnobPicksANoteValueOfTheBeatClampedToTheLine) {
    auto delay = onDelay(GetParam().knob, GetParam().bpm);
    // At 120 BPM a beat is 0.5 s, and knobs 0.1, 0.3, 0.5, 0.7, 0.9 and 1.0 take 1, 1/2, 1/4, 1/8,
    // 1/16 and 1/32 of it, so 0.3 gives 0.25 s.
    EXPECT_FLOAT_EQ(delay->kitValue(), static_cast<float>(GetParam().seconds));
    EXPECT_FLOAT_EQ(delay->parameterValue(), GetParam().knob);  // the knob, not the kit value
    std::vector<float> block(512, 0.0f);
    EffectRenderer(*delay).renderMono(block);
    EXPECT_FLOAT_EQ(delay->kit()->parameter(DelayKit::kDelayTime), static_cast<float>(GetParam().seconds));
    // Half a frame of tolerance leaves room for a whole-frame length: 0.015625 s is 689.0625
    // frames.
    EXPECT_NEAR(delay->kit()->delayFrames(0), GetParam().seconds * 44100.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Table, QBDelayTimeTest,
                         ::testing::Values(DelayTimeCase{0.1f, 120.0f, 0.5}, DelayTimeCase{0.3f, 120.0f, 0.25},
                                           DelayTimeCase{0.5f, 120.0f, 0.125}, DelayTimeCase{0.7f, 120.0f, 0.0625},
                                           DelayTimeCase{0.9f, 120.0f, 0.03125}, DelayTimeCase{1.0f, 120.0f, 0.015625},
                                           DelayTimeCase{0.1f, 100.0f, 0.6}, DelayTimeCase{0.1f, 60.0f, 1.0},
                                           DelayTimeCase{0.1f, 45.0f, 60.0 / 45.0},  // the slowest tempo: no clamp
                                           DelayTimeCase{0.1f, 0.0f, 0.5},  // no tempo: a 0.5 s beat
                                           DelayTimeCase{0.1f, 5.0f, 6.0},  // 12 s asked, the line holds 6
                                           // The bounds compare in double: 0.2f lies just above 0.2.
                                           DelayTimeCase{0.2f, 120.0f, 0.25}));

TEST(QBDelayTest, AtOneHundredBpmKnobPointOneEchoesEveryPointSixSeconds) {
    auto delay = onDelay(0.1f, 100.0f);
    // Two seconds, 88200 frames, hold the echoes due at 0.6 s and 1.2 s.
    const std::vector<float> out = EffectRenderer(*delay).renderMono(SignalProbe::impulse(44100 * 2, 0));
    const std::vector<std::size_t> echoes = echoFrames(out, 0.005f);
    ASSERT_GE(echoes.size(), 2u);
    EXPECT_NEAR(static_cast<double>(echoes[0]), 26460.0, 2.0);
    EXPECT_NEAR(static_cast<double>(echoes[1]), 52920.0, 2.0);
    EXPECT_NEAR(out[26460], 0.707107f, 0.01f);  // the first echo at its channel's level
    EXPECT_LT(std::fabs(out[52920]), std::fabs(out[26460]));
}

TEST(QBDelayTest, ATempoChangeMovesTheEchoesWithTheKeptKnob) {
    auto delay = onDelay(0.1f, 120.0f);
    EffectRenderer renderer(*delay);
    renderer.renderMono(std::vector<float>(4096, 0.0f));
    // The new tempo doubles the beat from 0.5 s to 1 s with the knob untouched. The same renderer
    // carries on, so the running kit has to move.
    delay->setBpmValue(60.0f);
    EXPECT_FLOAT_EQ(delay->kitValue(), 1.0f);
    renderer.renderMono(std::vector<float>(4096, 0.0f));  // the cross-fade to the new time ends
    const std::vector<float> out = renderer.renderMono(SignalProbe::impulse(50000, 0));
    const std::vector<std::size_t> echoes = echoFrames(out, 0.005f);
    ASSERT_FALSE(echoes.empty());
    EXPECT_NEAR(static_cast<double>(echoes[0]), 44100.0, 2.0);
}

TEST(QBDelayTest, SwitchingOffEmptiesTheEchoAndLeavesTheBuffer) {
    auto delay = onDelay(0.1f, 120.0f);
    EffectRenderer renderer(*delay);
    renderer.renderMono(SignalProbe::impulse(4096, 0));  // an echo is due at 22050
    delay->setEnabled(false);
    const std::vector<float> noise = SignalProbe::noise(2048, 5);
    EXPECT_EQ(renderer.renderMono(noise), noise);
    delay->setEnabled(true);
    // One second is enough for the old echo, due at 22050, to show up, and the noise played while
    // off must not return either: the peak has to be exactly zero.
    EXPECT_EQ(SignalProbe::peak(renderer.renderMono(std::vector<float>(44100, 0.0f))), 0.0);
}

TEST(QBDelayTest, WetDrySetsTheKitsMixAndZeroLeavesTheDrySignal) {
    auto delay = onDelay(0.5f, 120.0f);
    delay->setWetDryValue(0.0f);
    const std::vector<float> input = SignalProbe::noise(20000, 9, 0.5f);
    // Exact equality: at mix 0 the samples must come through without any rounding.
    EXPECT_EQ(EffectRenderer(*delay).renderMono(input), input);
    EXPECT_FLOAT_EQ(delay->kit()->parameter(DelayKit::kMix), 0.0f);
}

TEST(QBDelayTest, ABlockLongerThanTheLargestSoundsAsInSmallBlocks) {
    const std::vector<float> input = SignalProbe::noise(30000, 3, 0.5f);
    auto whole = onDelay(0.7f, 128.0f, 512);
    auto pieces = onDelay(0.7f, 128.0f, 512);
    // Blocks of 30000 frames go far past the 512 set up and must match blocks of 500 exactly. The
    // echo time is about 2584 frames (60 / 128 / 8 s), so both runs have room for many echoes.
    EXPECT_EQ(EffectRenderer(*whole).renderMono(input, 30000), EffectRenderer(*pieces).renderMono(input, 500));
}

TEST(QBDelayTest, AnswersTheRangesOfItsSettings) {
    const float maxima[] = {0.1f, 1.0f, 1.0f, 0.9999f, 1.0f, 1.0f, 0.9999f, 1.0f, 1.0f};
    // The settings are addressed by bare id; of these nine, only id 2 has a minimum above zero.
    for (int id = 0; id < 9; ++id) {
        EXPECT_FLOAT_EQ(QBDelay::maxValueForParamID(id), maxima[id]) << id;
        EXPECT_FLOAT_EQ(QBDelay::minValueForParamID(id), id == 2 ? 0.01f : 0.0f) << id;
    }
}
