/*
 * Exercises a filter effect that plays a pattern of steps over one or more bars, each step
 * choosing a filter shape. Audio is processed in place in blocks of 64 frames, and the step, shape
 * and filter kind are read back between blocks. Step positions are counted from start(), so the
 * timing tests call it before playing. A separate sweep mode replaces the steps by one continuous
 * movement, and leaving it restarts the pattern.
 */
#include "Classes/effects/engine/SBFilterPattern.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using qbtest::SignalProbe;
using Kind = SBDirectFilter::Kind;

namespace {

class SBFilterPatternTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    std::unique_ptr<SBFilterPattern> pattern = std::make_unique<SBFilterPattern>(engine.info);

    // Plays a copy of the input on both channels and returns the left one. The callback gets the
    // number of frames finished so far, which is how a test ties a change of state to a position;
    // without a callback the empty function is skipped.
    std::vector<float> play(const std::vector<float>& input, const std::function<void(std::size_t)>& afterBlock = {}) {
        std::vector<float> left = input, right = input;
        for (std::size_t done = 0; done < left.size(); done += 64) {
            // The last block may be shorter: 11025 frames are 172 blocks of 64 and one of 17.
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(64, left.size() - done));
            pattern->process(left.data() + done, right.data() + done, n);
            if (afterBlock) afterBlock(done + n);
        }
        return left;
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "";
        pattern->parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBFilterPatternTest, TextsOptionsAndTheirLimits) {
    EXPECT_STREQ(pattern->displayName(), "SBFilterPattern");
    EXPECT_EQ(text(0, 1.0f), "25");
    EXPECT_EQ(text(1, 0.5f), "50");
    EXPECT_EQ(text(3, 0.25f), "75.00");
    pattern->setOption(2, 2);
    EXPECT_EQ(text(2, 1.0f), "16.00");  // the seven-rate list
    pattern->setOption(2, 3);
    EXPECT_EQ(text(2, 0.5f), "2.00");  // the twelve-rate list at 5
    std::vector<std::string> texts;
    pattern->optionText(0, texts);
    EXPECT_EQ(texts.size(), 11u);
    struct Case {
        std::uint32_t index;
        std::int32_t value, stored;
    };
    // Values outside the range are kept at the nearest end, so 12 becomes 10, the last of the
    // eleven texts, and -1 becomes 0. Index 4 is no option and reads 0 even after a 1 was sent.
    for (const Case c : {Case{0, 12, 10}, Case{1, 9, 3}, Case{2, -1, 0}, Case{3, 5, 2}, Case{4, 1, 0}}) {
        pattern->setOption(c.index, c.value);
        EXPECT_EQ(pattern->getOption(c.index), c.stored) << c.index;
    }
}

TEST_F(SBFilterPatternTest, PatternZeroStepsThroughItsBar) {
    // Pattern 0: 1/8:0, 3/8:4, 1/8:3, 1/8:3, 1/8:3, 1/8:3 over one bar of 88,200 frames.
    pattern->start();
    struct Step {
        std::int32_t index, shape;
        Kind kind;
        bool falling;
        std::size_t startsAt;
    };
    // An eighth of the bar is 11025 frames, so the 3/8 step starting there lasts 33075 and the
    // next one begins at 44100.
    const Step steps[] = {{0, 0, Kind::HighPass, false, 0},      {1, 4, Kind::LowPass, true, 11025},
                          {2, 3, Kind::LowPass, false, 44100},   {3, 3, Kind::LowPass, false, 55125},
                          {4, 3, Kind::LowPass, false, 66150},   {5, 3, Kind::LowPass, false, 77175}};
    std::vector<Step> seen{{pattern->stepIndex(), pattern->shape(), pattern->kind(), pattern->falling(), 0}};
    // The extra 640 frames carry the pattern ten blocks into the next bar, which lets the last
    // check see it back at step 0.
    play(std::vector<float>(88200 + 640, 0.25f), [&](std::size_t frames) {
        // Recording stops at six entries, otherwise the wrap to step 0 would be added as a
        // seventh.
        if (pattern->stepIndex() != seen.back().index && seen.size() < 6)
            seen.push_back({pattern->stepIndex(), pattern->shape(), pattern->kind(), pattern->falling(), frames});
    });
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(seen[k].shape, steps[k].shape) << k;
        EXPECT_EQ(seen[k].kind, steps[k].kind) << k;
        EXPECT_EQ(seen[k].falling, steps[k].falling) << k;
        // Steps change at the block that crosses their start.
        EXPECT_LE(seen[k].startsAt - steps[k].startsAt, 64u) << k;
    }
    EXPECT_EQ(pattern->stepIndex(), 0);  // the end step lasted to the bar's end
}

TEST_F(SBFilterPatternTest, AnUnfilteredStepStillFadesOutOverItsLast128Frames) {
    pattern->start();
    // The input is exactly as long as the first step, so the last sample out is the end of its
    // fade and the sample 64 frames from the end is at half level.
    const std::vector<float> out = play(std::vector<float>(11025, 0.5f));
    EXPECT_NEAR(out[5000], 0.5f, 1e-6f);
    EXPECT_NEAR(out[11025 - 64], 0.25f, 0.01f);
    EXPECT_LT(out[11024], 0.01f);
    EXPECT_NEAR(out[64], 0.25f, 0.01f);  // and faded in
}

TEST_F(SBFilterPatternTest, RemapTables) {
    EXPECT_EQ(SBFilterPattern::remappedShape(0, 1), 5);
    EXPECT_EQ(SBFilterPattern::remappedShape(0, 30), 32);
    EXPECT_EQ(SBFilterPattern::remappedShape(0, 31), 0);
    EXPECT_EQ(SBFilterPattern::remappedShape(1, 4), 28);
    EXPECT_EQ(SBFilterPattern::remappedShape(2, 10), 7);
    EXPECT_EQ(SBFilterPattern::remappedShape(3, 9), 23);
    EXPECT_EQ(SBFilterPattern::remappedShape(4, 15), 14);
}

TEST_F(SBFilterPatternTest, SweepModeFollowsItsGroupAndLeavingItRestartsWithTheSweepSet) {
    // The highest knob value picks pattern 25, and here the pattern number decides the group that
    // sweep mode uses.
    pattern->setParameter(0, 1.0f);  // pattern 25: the comb group, waveform x^2
    pattern->setOption(0, SBFilterPattern::kSweepMode);
    pattern->start();
    const std::vector<float> out = play(SignalProbe::noise(44100, 4, 0.25f));
    EXPECT_EQ(pattern->kind(), Kind::Comb);
    EXPECT_EQ(pattern->shape(), 7);
    EXPECT_TRUE(SignalProbe::allFinite(out));
    // Only the last 4410 frames are measured, so the comb must still be sounding at the end and
    // not just at its onset.
    EXPECT_GT(SignalProbe::peak(std::vector<float>(out.end() - 4410, out.end())), 0.01);
    pattern->setOption(0, 0);
    EXPECT_EQ(pattern->stepIndex(), 0);
    EXPECT_EQ(pattern->shape(), 28);  // the sweep set's pattern 25: 1/2:28, 1/2:28
    EXPECT_EQ(pattern->stepFramesLeft(), 44100);
}

TEST_F(SBFilterPatternTest, FourBarsStretchEveryStepAndQuarterTheRates) {
    pattern->setOption(1, 3);
    pattern->start();
    // The first step is an eighth of the span: 352800 / 8 = 44100 frames.
    EXPECT_EQ(pattern->stepFramesLeft(), 4 * 11025);
    EXPECT_FLOAT_EQ(pattern->patternSpan(), 4.0f * 88200.0f);
    EXPECT_DOUBLE_EQ(pattern->rate(0), 0.125);
    EXPECT_DOUBLE_EQ(pattern->rate(11), 2.0);
}
