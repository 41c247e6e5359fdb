/*
 * Checks a slice looper that records a bar of input and then replays it as a pattern of steps,
 * each with its own source position, length, rate and gain. Rendering tests choose a pattern, call
 * start() and feed several bars in a row: the first is captured, the later ones show what the loop
 * plays. The input is a staircase with a different level in each sixteenth, so a single output
 * sample tells which slice is sounding and at what gain. No control ticks are needed here;
 * process() alone moves the loop on.
 */
#include "Classes/effects/engine/SBSliceArranger.h"

#include "Classes/effects/engine/SBQuibLib.h"
#include "Classes/effects/engine/SBTempoSizing.h"
#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

constexpr std::size_t kBar = 88200;  // four beats at 120 BPM
// 5512.5 frames, not a whole number, so positions are kept as doubles and cut to a frame at the
// end. Rounding this constant first would let later steps drift.
constexpr double kSixteenth = kBar / 16.0;

// A bar whose sixteenths each hold their own level: sixteenth q at (q + 1) / 32, the right
// channel negated.
float levelOf(std::size_t sixteenth) { return static_cast<float>(sixteenth + 1) / 32.0f; }
// At scale 1 the levels climb from 1/32 to 1/2. A scale of 2 reaches 1.0, and -1 flips the sign so
// that a later bar can be told from the first.
std::vector<float> steppedBar(float scale = 1.0f) {
    std::vector<float> bar(kBar);
    for (std::size_t i = 0; i < kBar; ++i) bar[i] = scale * levelOf(static_cast<std::size_t>(static_cast<double>(i) / kSixteenth));
    return bar;
}

class SBSliceArrangerTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    // Held by pointer so that a test can replace the slicer with a fresh one between cases.
    std::unique_ptr<SBSliceArranger> slicer = std::make_unique<SBSliceArranger>(engine.info);

    // Plays `input` through in blocks of 64 frames (as the host's sub-blocks), mono.
    std::vector<float> play(const std::vector<float>& input) {
        std::vector<float> left = input, right = input;
        for (std::size_t done = 0; done < left.size(); done += 64) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(64, left.size() - done));
            slicer->process(left.data() + done, right.data() + done, n);
        }
        return left;
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        slicer->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBSliceArrangerTest, ParameterAndOptionTexts) {
    EXPECT_STREQ(slicer->displayName(), "SliceLooper");
    // The parameter spans patterns 1 to 50 in 49 steps, so pattern n sits at (n - 1) / 49.
    EXPECT_EQ(text(0, 1.0f), "50");
    EXPECT_EQ(text(0, 0.0f), "1");
    EXPECT_EQ(text(1, 0.13f), "1");  // below 2/15: no fill
    EXPECT_EQ(text(2, 1.0f), "8");
    EXPECT_EQ(text(3, 0.6f), "60.00");
    EXPECT_EQ(text(4, 0.6f), "");
    std::vector<std::string> texts;
    slicer->optionText(0, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Normal", "More Bass", "More Snare", "Pitch Down", "Pitch Up",
                                               "Pitch Flip", "Reverse", "ReRecord"}));
    texts.clear();
    slicer->optionText(2, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Repeat", "Up", "Down", "Hard", "Pong", "Soft"}));
    texts.clear();
    slicer->optionText(3, texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Bar", "2 Bars"}));
    texts.clear();
    slicer->optionText(4, texts);
    EXPECT_TRUE(texts.empty());
}

TEST_F(SBSliceArrangerTest, OptionsFromPresetDataAreClampedToTheirValues) {
    struct Case {
        std::uint32_t index;
        std::int32_t value, stored;
    };
    // Lists clamp to their first or last entry: option 0 has eight, so 9 becomes 7 and -3 becomes
    // 0. Option 4 is a switch, stored as 0 or 1. Option 5 stores nothing and reads 0.
    for (const Case c : {Case{0, 9, 7}, Case{0, -3, 0}, Case{1, 6, 5}, Case{2, -1, 0}, Case{3, 2, 1}, Case{4, 5, 1},
                         Case{4, 0, 0}, Case{5, 3, 0}}) {
        slicer->setOption(c.index, c.value);
        EXPECT_EQ(slicer->getOption(c.index), c.stored) << c.index << " " << c.value;
    }
}

TEST_F(SBSliceArrangerTest, FiftyPatternsEachEndingInAnEndStepThatFillsTheLoop) {
    const auto& patterns = SBSliceArranger::patterns();
    for (std::size_t p = 0; p < SBSliceArranger::kPatternCount; ++p) {
        double total = 0.0;
        // Stops on the end step, whose length is added after the loop. The walk relies on each
        // pattern having an end step, as nothing else bounds it.
        std::size_t k = 0;
        while (!patterns[p][k].end) total += patterns[p][k++].length;
        total += patterns[p][k].length;
        if (p == 33 || p == 46)
            EXPECT_LT(total, 1.0);  // patterns 34 and 47: the end step is stretched to the loop's end
        else if (p == 35)
            EXPECT_GT(total, 1.0);  // pattern 36's seventh step only fills what is left
        else
            EXPECT_NEAR(total, 1.0, 1e-5) << "pattern " << p + 1;
    }
    // Patterns and steps are indexed from 0, so [28][7] is the eighth step of pattern 29. The
    // negative rate plays the slice backwards at three times the speed.
    const SBSliceArranger::Step& s = patterns[28][7];  // pattern 29: 7/16+1/16 r-3
    EXPECT_DOUBLE_EQ(s.start, 7.0 / 16.0);
    EXPECT_DOUBLE_EQ(s.length, 1.0 / 16.0);
    EXPECT_DOUBLE_EQ(s.rate, -3.0);
    EXPECT_FALSE(s.fromFill1);
    EXPECT_EQ(patterns[45][15].gain, 1.0f);  // pattern 46 has all sixteen steps
    EXPECT_TRUE(patterns[45][15].end);
    EXPECT_EQ(patterns[46][7].gain, 0.666f);
    EXPECT_DOUBLE_EQ(patterns[46][7].length, 0.08325);
}

TEST_F(SBSliceArrangerTest, ThePatternOfFiftyRearrangesAOneBarTake) {
    // Pattern 50: 0+3/16, 0+1/16 g0.3, 1/4+1/8 F, 1/16+1/16 g0.4, 0+1/16 g0.2, 0+1/16 g0.3,
    // 0+1/16 g0.4, 0+1/16 g0.6, 0+1/16 g0.8, 1/4+1/16 F, 1/4+1/16 g0.5 F, 1/4+1/16 g0.25 F,
    // 1/4+1/16 g0.125 F. The first bar is the take as it arrives; the second plays the steps.
    slicer->setParameter(0, 1.0f);
    slicer->start();
    EXPECT_EQ(slicer->patternIndex(), 49);
    std::vector<float> input = steppedBar();
    // Negated so that a bar recorded by mistake, or dry input leaking through, would show as a
    // wrong sign or level.
    const std::vector<float> second = steppedBar(-1.0f);  // no longer recorded
    input.insert(input.end(), second.begin(), second.end());
    const std::vector<float> out = play(input);
    EXPECT_FALSE(slicer->recording());
    struct Step {
        double start, length;
        float gain = 1.0f;
    };
    // Starts and lengths are in sixteenths of the bar, with a gain of 1 where none is given. The
    // third entry begins at sixteenth 4 of the loop and plays source sixteenth 4, so frame 88200 +
    // 4.5 x 5512.5 must hold 5/32.
    const Step steps[] = {{0, 3}, {0, 1, 0.3f}, {4, 2}, {1, 1, 0.4f}, {0, 1, 0.2f}, {0, 1, 0.3f}, {0, 1, 0.4f},
                          {0, 1, 0.6f}, {0, 1, 0.8f}, {4, 1}, {4, 1, 0.5f}, {4, 1, 0.25f}, {4, 1, 0.125f}};
    double at = 0.0;  // in sixteenths of the loop
    for (const Step& s : steps) {
        const float gain = s.gain;
        // A thirty-second into the step: past its fade-in, before its end's fade.
        const auto frame = kBar + static_cast<std::size_t>((at + 0.5) * kSixteenth);
        EXPECT_NEAR(out[frame], gain * levelOf(static_cast<std::size_t>(s.start)), 1e-4) << "step at " << at;
        at += s.length;
    }
    // The lengths must add up to the full bar, which guards the table itself against a missing
    // step.
    EXPECT_DOUBLE_EQ(at, 16.0);
}

TEST_F(SBSliceArrangerTest, RecaptureTakesAFreshBarEveryLoopAndNormalKeepsTheFirst) {
    for (const bool recapture : {false, true}) {
        slicer->setOption(SBSliceArranger::kRecaptureOption, recapture ? 1 : 0);
        slicer->setParameter(0, 0.0f);  // pattern 1 starts with 0+1/16
        slicer->start();
        std::vector<float> input = steppedBar();
        // Twice the level of the first bar, so the take in use can be read from one sample: 1/32
        // for the first bar, 2/32 once the second has been captured over it.
        const std::vector<float> louder = steppedBar(2.0f);
        input.insert(input.end(), louder.begin(), louder.end());
        input.insert(input.end(), louder.begin(), louder.end());
        const std::vector<float> out = play(input);
        // The third bar's first step repeats the first sixteenth of the take it holds.
        EXPECT_NEAR(out[2 * kBar + static_cast<std::size_t>(kSixteenth / 2)], (recapture ? 2.0f : 1.0f) * levelOf(0), 1e-4)
            << recapture;
    }
}

TEST_F(SBSliceArrangerTest, DecayShortensEverySlice) {
    // With Decay at 0 the slice is at half level after a quarter of its length and silent by 0.6.
    // At 0.6 it is still full halfway through and at half level at 0.8. At 1 it holds its level to
    // the end.
    struct Case {
        float decay;
        double at;  // a fraction of the slice
        float envelope;
    };
    // Pattern 20: 0+3/16 F, 0+1/16, ... ; the second bar's first slice lasts 3/16.
    for (const Case c : {Case{1.0f, 0.9, 1.0f}, Case{0.0f, 0.25, 0.5f}, Case{0.0f, 0.6, 0.0f}, Case{0.6f, 0.5, 1.0f},
                         Case{0.6f, 0.8, 0.5f}}) {
        // A new slicer for each case, so no take or envelope from the previous one can affect the
        // result.
        slicer = std::make_unique<SBSliceArranger>(engine.info);
        slicer->setParameter(0, 19.0f / 49.0f);
        slicer->setParameter(3, c.decay);
        slicer->start();
        std::vector<float> input(2 * kBar, 0.5f);
        const std::vector<float> out = play(input);
        // The slice lasts three sixteenths, 16537.5 frames. For at = 0.8 the frame is 88200 +
        // 13230 = 101430, where a level of 0.5 under an envelope of 0.5 gives 0.25.
        const auto frame = kBar + static_cast<std::size_t>(c.at * 3.0 * kSixteenth);
        EXPECT_NEAR(out[frame], 0.5f * c.envelope, 2e-3) << c.decay << " at " << c.at;
    }
}

TEST_F(SBSliceArrangerTest, BuffersHoldTwoBarsAtTheSlowestTempoAndATempoChangeOnlyResizes) {
    const std::uint32_t capacity = slicer->bufferCapacity();
    // At 45 BPM a beat is 58800 frames, so two bars of four beats plus one extra frame are 470401.
    EXPECT_GE(capacity, 2u * 4u * 58800u + 1u);
    EXPECT_EQ(capacity, sbFramesAtSlowestTempo(44100.0f, 8.0) + 1);
    // The bar shrinks from 235200 frames at 45 BPM to 52920 at 200 while the capacity stays put.
    // The list ends on 120 BPM because the loop length checked below is given for that tempo.
    for (const double bpm : {45.0, 200.0, 120.0}) {
        engine.info.setTempo(bpm);
        slicer->bpmChanged(bpm);
        EXPECT_EQ(slicer->barFrames(), static_cast<std::uint32_t>(engine.info.framesPerBeat() * 4.0f)) << bpm;
        EXPECT_EQ(slicer->bufferCapacity(), capacity);
    }
    slicer->setOption(3, 1);
    slicer->start();
    EXPECT_EQ(slicer->loopFrames(), 2 * kBar);
}

TEST(SBSliceArrangerHostTest, TheHostForwardsTheRecaptureOption) {
    const auto host = SBQuibLib::createHostForFXIndex(17, 44100.0);
    // Stops the test here if no host was created, because the lines below dereference it.
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->engine().effect().typeId(), SBSliceArranger::kTypeId);
    // Set through the host and read from the effect inside it. Switching back to 0 afterwards
    // shows that the value is really forwarded and not just stuck at 1.
    host->setOption(4, 1);
    EXPECT_EQ(host->engine().effect().getOption(SBSliceArranger::kRecaptureOption), 1);
    host->setOption(4, 0);
    EXPECT_EQ(host->engine().effect().getOption(SBSliceArranger::kRecaptureOption), 0);
}
