/*
 * Checks one deck filter stage from the outside: how its single knob splits into a low-pass and a
 * high-pass half, how loud the sound is around the resulting cutoff, and when a new knob value
 * reaches the two filters. Setting the knob only stores it. The filters take it up when a block is
 * rendered with the stage on, so tests that read frequencyHz() render some silence first. Gains
 * are measured by sending tones through an EffectRenderer around the stage.
 */
#include "Classes/effects/QBFilter.h"

#include "Support/EffectRenderer.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

using qbtest::EffectRenderer;
using qbtest::SignalProbe;

namespace {

const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

platform::Ref<QBFilter> deckFilter(float knob) {
    auto filter = QBFilter::filterWithFormat(kFormat, 4096);
    EXPECT_TRUE(filter);
    // The knob is set before any block is rendered, so the first block has to pick it up. The
    // stage is not switched on here because it starts out on.
    filter->setParameterValue(knob);
    return filter;
}

// Steady gain of the stage at `frequencyHz`, measured as the deck's chain drives it.
double gainDb(QBFilter& filter, double frequencyHz) {
    EffectRenderer renderer(filter);
    return SignalProbe::steadyGainDb(renderer, frequencyHz);
}

}  // namespace

// One half is at 0 whenever the other is at work: below the middle the low-pass half is 1 - 2 x
// knob, above it the high-pass half is 2 x knob - 1. Knob 0.25 gives 0.5 and 0, knob 0.75 gives 0
// and 0.5.
struct KnobCase {
    float knob;
    float lowPassKnob;
    float highPassKnob;
};

class QBFilterKnobTest : public ::testing::TestWithParam<KnobCase> {};

TEST_P(QBFilterKnobTest, SplitsTheKnobIntoItsTwoHalves) {
    EXPECT_FLOAT_EQ(QBFilter::lowPassKnobFor(GetParam().knob), GetParam().lowPassKnob);
    EXPECT_FLOAT_EQ(QBFilter::highPassKnobFor(GetParam().knob), GetParam().highPassKnob);
}

INSTANTIATE_TEST_SUITE_P(Table, QBFilterKnobTest,
                         ::testing::Values(KnobCase{0.0f, 1.0f, 0.0f}, KnobCase{0.25f, 0.5f, 0.0f},
                                           KnobCase{0.5f, 0.0f, 0.0f}, KnobCase{0.75f, 0.0f, 0.5f},
                                           KnobCase{1.0f, 0.0f, 1.0f}));

// The knee of the stage: the gain at the cutoff the knob gives is the filter's boost (10 dB
// from 500 Hz up, 0 dB below), an octave into the stop band the sound is well down, and an
// octave into the pass band it passes.
struct KneeCase {
    float knob;
    // The cutoffs in the table rise with the cube of how far a half is open or turned. Knob 0.1
    // leaves the low-pass 0.2 open: 300 + 19700 x 0.008 = 457.6 Hz. Knob 0.9 turns the high-pass
    // to 0.8: 20 + 11980 x 0.512 = 6153.76 Hz.
    double cutoffHz;
    double boostDb;
    double stopHz;
    double passHz;
};

class QBFilterKneeTest : public ::testing::TestWithParam<KneeCase> {};

TEST_P(QBFilterKneeTest, KneeMovesWithTheKnob) {
    const KneeCase& c = GetParam();
    // Each measurement gets its own filter, so no ringing from one tone leaks into the next. The
    // temporary Ref lives until the end of the full expression, which keeps the reference passed
    // to gainDb valid.
    EXPECT_NEAR(gainDb(*deckFilter(c.knob), c.cutoffHz), c.boostDb, 1.0);
    // The limit is relative to the boost: with 10 dB at the cutoff the stop tone must stay under 1
    // dB, with 0 dB under -9 dB.
    EXPECT_LT(gainDb(*deckFilter(c.knob), c.stopHz), c.boostDb - 9.0);
    EXPECT_NEAR(gainDb(*deckFilter(c.knob), c.passHz), 0.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Table, QBFilterKneeTest,
                         ::testing::Values(KneeCase{0.25f, 2762.5, 10.0, 8000.0, 700.0},
                                           KneeCase{0.1f, 457.6, 0.0, 1830.0, 114.0},
                                           KneeCase{0.0f, 300.0, 0.0, 1200.0, 100.0},
                                           KneeCase{0.75f, 1517.5, 10.0, 500.0, 6000.0},
                                           KneeCase{0.9f, 6153.76, 10.0, 2000.0, 16000.0}));

// At 0.5 both halves are 0, which leaves the low-pass at 20000 Hz and the high-pass at 20 Hz. The
// three tones lie well between them.
TEST(QBFilterTest, NeutralKnobPassesTheBand) {
    for (double frequency : {100.0, 1000.0, 5000.0})
        EXPECT_NEAR(gainDb(*deckFilter(0.5f), frequency), 0.0, 0.5) << frequency << " Hz";
}

TEST(QBFilterTest, KnobSetBeforeTheFirstBlockIsApplied) {
    // Even a knob of 0, the value the stage's own bookkeeping starts from, closes the low-pass.
    auto filter = deckFilter(0.0f);
    EffectRenderer(*filter).renderMono(std::vector<float>(512, 0.0f));
    EXPECT_NEAR(filter->lowPassFilter()->frequencyHz(), 300.0f, 0.01);
}

TEST(QBFilterTest, SwitchedOffPassesUnchangedAndAppliesTheKnobOnceOn) {
    auto filter = deckFilter(0.5f);
    EffectRenderer renderer(*filter);
    renderer.renderMono(std::vector<float>(512, 0.0f));
    filter->setEnabled(false);
    filter->setParameterValue(0.0f);
    const std::vector<float> input = SignalProbe::noise(4096, 4);
    // Exact equality: a stage that is off may not even round a sample.
    EXPECT_EQ(renderer.renderMono(input), input);
    // The knob went to 0 while the stage was off, so the low-pass still stands where knob 0.5 put
    // it.
    EXPECT_NEAR(filter->lowPassFilter()->frequencyHz(), 20000.0f, 0.01);
    filter->setEnabled(true);
    renderer.renderMono(std::vector<float>(512, 0.0f));
    EXPECT_NEAR(filter->lowPassFilter()->frequencyHz(), 300.0f, 0.01);
}

TEST(QBFilterTest, FormatChangeRebuildsAndAppliesTheCurrentKnob) {
    auto filter = deckFilter(0.75f);
    EffectRenderer renderer(*filter);
    renderer.renderMono(std::vector<float>(512, 0.0f));
    // Kept only to compare addresses; it must not be dereferenced after the format change, which
    // replaces the filter.
    const BCHighPassFilter* before = filter->highPassFilter();
    filter->setRenderFormat(platform::StreamFormat{48000.0, 2, platform::SampleLayout::nonInterleaved});
    EXPECT_NE(filter->highPassFilter(), before);
    EXPECT_NEAR(filter->highPassFilter()->frequencyHz(), 20.0f, 0.01);  // fresh, the knob not yet applied
    renderer.renderMono(std::vector<float>(512, 0.0f));
    EXPECT_NEAR(filter->highPassFilter()->frequencyHz(), 1517.5f, 0.01);
}

TEST(QBFilterTest, AnswersTheInputStagesStatus) {
    // Leaves the buffers alone and answers an error, so the only thing under test is that the
    // stage hands the status on instead of replacing it with its own.
    class FailingInput : public DJRealTimeProcessing {
    public:
        std::int32_t processBuffer(platform::AudioBuffers&, std::uint32_t, std::uint32_t*, const platform::RenderTime&,
                                   std::uint32_t*) noexcept override { return -50; }
    };
    auto filter = deckFilter(0.5f);
    filter->setInputProcessor(platform::make<FailingInput>());
    std::vector<float> left(256, 0.1f);
    std::vector<float> right(256, 0.1f);
    EXPECT_EQ(EffectRenderer(*filter).process(left.data(), right.data(), 256), -50);
}

TEST(QBFilterTest, RendersWithoutAllocatingAfterWarmUp) {
    auto filter = deckFilter(0.3f);
    EffectRenderer renderer(*filter);
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(renderer, 512, 500), 0u);
}
