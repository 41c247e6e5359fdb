/*
 * Checks an echo effect on two levels: the pure mapping from knob and tempo to milliseconds, and
 * the place where the echo of an impulse really lands in rendered audio. onEcho supplies a
 * configured effect that is switched on, and loudestFrom finds the echo by looking for the largest
 * sample after the impulse. The remaining tests cover tempo changes, clearing the echo by
 * switching off, passing audio through unchanged and mixing dry with wet.
 */
#include "Classes/effects/BCDelay.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

// Frame of the loudest sample at or after `from`.
std::size_t loudestFrom(const std::vector<float>& samples, std::size_t from) {
    const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(from);
    // Compares magnitudes, so an echo of negative sign is found as well. Among equal samples
    // max_element keeps the first, so a silent range answers `from` itself.
    const auto it = std::max_element(begin, samples.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<std::size_t>(it - samples.begin());
}

// Knob and tempo are set before the effect is switched on, so the first block it processes already
// has both.
platform::Ref<BCDelay> onEcho(float knob, float bpm) {
    auto echo = platform::make<BCDelay>();
    EXPECT_TRUE(echo->initWithFormat(kFormat, 512));
    echo->setParameterValue(knob);
    echo->setBpmValue(bpm);
    echo->setEnabled(true);
    return echo;
}

}  // namespace

struct EchoTimeCase {
    float knob;
    float bpm;
    float expectedMs;
};

class BCDelayTimeTest : public ::testing::TestWithParam<EchoTimeCase> {};

TEST_P(BCDelayTimeTest, KnobPicksANoteValueOfTheBeat) {
    EXPECT_FLOAT_EQ(BCDelay::delayMsFor(GetParam().knob, GetParam().bpm), GetParam().expectedMs);
}

// A beat lasts 60000 / bpm milliseconds, 500 at 120 bpm. Each knob band halves the note: 500, 250,
// 125, 62.5 and 31.25, and the full knob gives 500 / 32 = 15.625. At 50 bpm the beat would be 1200
// ms, which the cap cuts to 1000.
INSTANTIATE_TEST_SUITE_P(Table, BCDelayTimeTest,
                         ::testing::Values(EchoTimeCase{0.1f, 120.0f, 500.0f}, EchoTimeCase{0.3f, 120.0f, 250.0f},
                                           EchoTimeCase{0.5f, 120.0f, 125.0f}, EchoTimeCase{0.7f, 120.0f, 62.5f},
                                           EchoTimeCase{0.9f, 120.0f, 31.25f}, EchoTimeCase{1.0f, 120.0f, 15.625f},
                                           EchoTimeCase{0.1f, 50.0f, 1000.0f},  // capped, not 1200
                                           EchoTimeCase{0.1f, 0.0f, 500.0f},  // no tempo: a 0.5 s beat
                                           // The bounds compare in double: the float 0.2f lies just above 0.2, in the next band.
                                           EchoTimeCase{0.2f, 120.0f, 250.0f}, EchoTimeCase{0.4f, 120.0f, 125.0f}));

TEST(BCDelayTest, DefaultsToKnobZeroFullyWet) {
    EXPECT_EQ(BCDelay::defaultParameterValue(), 0.0f);
    EXPECT_EQ(BCDelay::defaultWetDryValue(), 1.0f);
}

struct SpacingCase {
    float knob;
    float bpm;
    std::size_t expectedFrames;
};

class BCDelaySpacingTest : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(BCDelaySpacingTest, EchoFollowsTheTempoAndBeat) {
    auto echo = onEcho(GetParam().knob, GetParam().bpm);
    const std::vector<float> out = EffectRenderer(*echo).renderMono(SignalProbe::impulse(60000, 0));
    // The search starts at frame 64 to skip the impulse at frame 0. The 60000 frames rendered
    // leave room for the longest expected delay, 22050 frames, and the first echo has to be louder
    // than its repeats for this to find it.
    EXPECT_NEAR(static_cast<double>(loudestFrom(out, 64)), static_cast<double>(GetParam().expectedFrames), 2.0);
}

// Frames are seconds times 44100: 0.25 s gives 11025, 0.3 s gives 13230, and a quarter of 60 / 140
// s gives 4725.
INSTANTIATE_TEST_SUITE_P(Table, BCDelaySpacingTest,
                         ::testing::Values(SpacingCase{0.3f, 120.0f, 11025},  // half a beat of 0.5 s
                                           SpacingCase{0.3f, 100.0f, 13230},  // half a beat of 0.6 s
                                           SpacingCase{0.5f, 140.0f, 4725},  // a quarter of 0.4286 s
                                           SpacingCase{0.1f, 0.0f, 22050}));

TEST(BCDelayTest, TempoChangeRecomputesTheEchoFromTheKeptKnob) {
    auto echo = onEcho(0.3f, 120.0f);
    EffectRenderer renderer(*echo);
    std::vector<float> silence(4096, 0.0f);
    renderer.renderMono(silence);  // the first mapping is applied
    // Only the tempo is set here; the knob stays at 0.3, so the new echo time has to come from the
    // value the effect kept.
    echo->setBpmValue(90.0f);
    echo->setEnabled(false);
    renderer.renderMono(silence);  // clears the echo memory
    echo->setEnabled(true);
    const std::vector<float> out = renderer.renderMono(SignalProbe::impulse(60000, 0));
    EXPECT_NEAR(static_cast<double>(loudestFrom(out, 64)), 14700.0, 2.0);  // half of 60/90 s
}

TEST(BCDelayTest, SwitchingOffAndOnStartsWithAnEmptyEcho) {
    auto echo = onEcho(0.1f, 120.0f);
    EffectRenderer renderer(*echo);
    renderer.renderMono(SignalProbe::impulse(4096, 0));  // the echo is due at 22050
    echo->setEnabled(false);
    renderer.renderMono(std::vector<float>(512, 0.0f));
    echo->setEnabled(true);
    // By now 4608 frames have passed since the impulse, so frame 22050 falls well inside these
    // 44100. An echo that survived the switch would show up as a peak.
    const std::vector<float> out = renderer.renderMono(std::vector<float>(44100, 0.0f));
    EXPECT_EQ(SignalProbe::peak(out), 0.0);
}

TEST(BCDelayTest, OffPassesTheBufferUnchanged) {
    auto echo = onEcho(0.3f, 120.0f);
    echo->setEnabled(false);
    const std::vector<float> input = SignalProbe::noise(2048, 5);
    EXPECT_EQ(EffectRenderer(*echo).renderMono(input), input);
}

TEST(BCDelayTest, WetDryMixesLinearly) {
    // At a quarter wet the dry impulse keeps 75 % and gains a quarter of the kit's own level.
    auto wet = onEcho(0.3f, 120.0f);
    auto quarter = onEcho(0.3f, 120.0f);
    quarter->setWetDryValue(0.25f);
    ASSERT_TRUE(quarter->initWithFormat(kFormat, 512));  // the new value applies without a glide
    quarter->setEnabled(true);
    const std::vector<float> fullOut = EffectRenderer(*wet).renderMono(SignalProbe::impulse(30000, 0));
    const std::vector<float> quarterOut = EffectRenderer(*quarter).renderMono(SignalProbe::impulse(30000, 0));
    // At frame 0 the output is 0.75 times the impulse of 1 plus a quarter of the wet signal. At
    // 11025, half a beat later, the input is silent and only the wet quarter remains.
    EXPECT_NEAR(quarterOut[0], 0.75 + 0.25 * fullOut[0], 1e-4);
    EXPECT_NEAR(quarterOut[11025], 0.25 * fullOut[11025], 1e-4);
}
