#include "Classes/effects/engine/SBStutter.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SBStutterTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;  // 120 BPM: 22050 frames a beat
    SBStutter stutter{engine.info};

    // Runs the effect over `frames` frames of 1 on both sides, as its knob engine does: a
    // control tick, then 200 frames.
    std::pair<std::vector<float>, std::vector<float>> runOnes(std::size_t frames) {
        std::vector<float> left(frames, 1.0f), right(frames, 1.0f);
        for (std::size_t done = 0; done < frames; done += 200) {
            stutter.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, frames - done));
            stutter.process(left.data() + done, right.data() + done, n);
        }
        return {std::move(left), std::move(right)};
    }
    // The lengths of the runs of sound (gain above 0) on one side.
    static std::vector<std::size_t> openRuns(const std::vector<float>& side) {
        std::vector<std::size_t> runs;
        std::size_t run = 0;
        for (const float v : side) {
            if (v > 0.0f) ++run;
            else if (run) runs.push_back(run), run = 0;
        }
        return runs;
    }
    // The frames from one slice's start to the next: where the left side opens again.
    static std::vector<std::size_t> sliceStarts(const std::vector<float>& side) {
        std::vector<std::size_t> starts;
        for (std::size_t i = 1; i < side.size(); ++i)
            if (side[i] > 0.0f && side[i - 1] == 0.0f) starts.push_back(i);
        return starts;
    }
};

}  // namespace

TEST_F(SBStutterTest, NamesParametersAndOptions) {
    EXPECT_STREQ(stutter.displayName(), "Stutter");
    EXPECT_EQ(stutter.typeId(), 9);
    const char* names[] = {"Size", "Decay", "Shape", "Pan"};
    const float defaults[] = {0.5f, 1.0f, 0.0f, 0.3f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32];
        stutter.parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(stutter.value(i), defaults[i]);
    }
    std::vector<std::string> modes, rhythms;
    stutter.optionText(0, modes);
    stutter.optionText(1, rhythms);
    EXPECT_EQ(modes, (std::vector<std::string>{"Sync", "SyncT", "Free", "Sync X", "Sync TP", "Sync PPQ"}));
    EXPECT_EQ(rhythms, (std::vector<std::string>{"Normal", "Rhythm 1", "Shuffle", "Swing Soft", "Swing Hard"}));
    stutter.setOption(0, 9);
    stutter.setOption(1, -2);
    EXPECT_EQ(stutter.getOption(0), 5);  // out-of-range options from a preset are clamped
    EXPECT_EQ(stutter.getOption(1), 0);
}

struct LengthCase {
    std::int32_t mode;
    float size;
    float decay;
    float sliceFrames;
    std::uint32_t gateFrames;
};

class SBStutterLengthTest : public SBStutterTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SBStutterLengthTest, SliceAndGateFollowSizeDecayAndTempo) {
    const LengthCase c = GetParam();
    stutter.setOption(0, c.mode);
    stutter.setParameter(0, c.size);
    stutter.setParameter(1, c.decay);
    stutter.start();
    EXPECT_EQ(stutter.sliceLength(), c.sliceFrames);
    EXPECT_EQ(stutter.gateLength(), c.gateFrames);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, SBStutterLengthTest,
    ::testing::Values(LengthCase{0, 0.5f, 1.0f, 5512.5f, 5512},   // 1\16 at 120 BPM, the gate the whole slice
                      LengthCase{0, 0.5f, 0.0f, 5512.5f, 935},    // decay factor 0.15
                      LengthCase{0, 0.0f, 1.0f, 44100.0f, 44100}, // 1\2
                      LengthCase{1, 0.5f, 1.0f, 3675.0f, 3675},   // triplet table, row 7 of 14: 1\16T
                      LengthCase{2, 0.0f, 1.0f, 22050.0f, 22050}, // free: 500 ms
                      LengthCase{2, 1.0f, 1.0f, 132.0f, 132},     // free: 3 ms
                      LengthCase{4, 0.5f, 1.0f, 5512.0f, 5512}),  // dotted table, row 10 of 21: 1\16, whole frames
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SBStutterTest, PanOneAlternatesTheSlicesBetweenTheSides) {
    stutter.setParameter(2, 2.0f / 3.0f);  // a flat gate
    stutter.setParameter(3, 1.0f);
    stutter.start();
    const auto [left, right] = runOnes(22050);  // four 1\16 slices
    // The first slice on the left only, the next on the right only, and so on.
    EXPECT_GT(left[2000], 0.9f);
    EXPECT_EQ(right[2000], 0.0f);
    EXPECT_EQ(left[5512 + 2000], 0.0f);
    EXPECT_GT(right[5512 + 2000], 0.9f);
    EXPECT_GT(left[11025 + 2000], 0.9f);
    EXPECT_EQ(right[11025 + 2000], 0.0f);
}

TEST_F(SBStutterTest, TheRhythmsAlternateLongAndShortSlices) {
    stutter.setParameter(1, 0.0f);  // short gates, so each slice's start shows
    stutter.setParameter(2, 2.0f / 3.0f);
    stutter.setParameter(3, 0.0f);
    stutter.setOption(1, SBStutter::shuffle);
    stutter.start();
    EXPECT_EQ(stutter.sliceLength(), 5512.5f * 1.5f);
    auto [left, right] = runOnes(44100);
    // The first slice opens at frame 1 (the gate's first gain is 0); then slice by slice:
    std::vector<std::size_t> starts = sliceStarts(left);
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[0], 1u);
    EXPECT_NEAR(static_cast<double>(starts[1] - starts[0]), 8268.75, 1.0);  // 1.5, then
    EXPECT_NEAR(static_cast<double>(starts[2] - starts[1]), 2756.25, 1.0);  // 0.5, then
    EXPECT_NEAR(static_cast<double>(starts[3] - starts[2]), 8268.75, 1.0);  // 1.5 again

    stutter.setOption(1, SBStutter::rhythm1);
    stutter.start();
    std::tie(left, right) = runOnes(44100);
    starts = sliceStarts(left);
    ASSERT_GE(starts.size(), 5u);
    // Half, half, full, half, ...
    EXPECT_NEAR(static_cast<double>(starts[1] - starts[0]), 2756.25, 1.0);
    EXPECT_NEAR(static_cast<double>(starts[2] - starts[1]), 2756.25, 1.0);
    EXPECT_NEAR(static_cast<double>(starts[3] - starts[2]), 5512.5, 1.0);
    EXPECT_NEAR(static_cast<double>(starts[4] - starts[3]), 2756.25, 1.0);
}

TEST_F(SBStutterTest, DecayLeavesTheRestOfEachSliceSilent) {
    stutter.setParameter(1, 0.0f);
    stutter.setParameter(2, 2.0f / 3.0f);
    stutter.setParameter(3, 0.0f);
    stutter.start();
    const auto [left, right] = runOnes(22050);
    const std::vector<std::size_t> runs = openRuns(left);
    ASSERT_GE(runs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(runs[i]), 935.0, 2.0) << i;
    EXPECT_EQ(left, right);
}

struct ShapeCase {
    float x;
    float shape;
    float gain;
};

class SBStutterShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SBStutterShapeTest, TheGateEnvelopeMorphsFromFallingToRising) {
    const ShapeCase c = GetParam();
    EXPECT_NEAR(SBStutter::envelope(c.x, c.shape), c.gain, 1e-4) << c.x << " " << c.shape;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SBStutterShapeTest,
    ::testing::Values(ShapeCase{0.0f, 0.0f, 0.0f}, ShapeCase{0.025f, 0.0f, 0.5f},  // rises over the first 5 %
                      ShapeCase{0.5f, 0.0f, 0.526315f}, ShapeCase{1.0f, 0.0f, 0.0f},  // falls to 0 at the end
                      ShapeCase{0.5f, 1.0f / 3.0f, 1.0f},                             // the sine bump's top
                      ShapeCase{0.025f, 2.0f / 3.0f, 0.5f}, ShapeCase{0.5f, 2.0f / 3.0f, 1.0f},
                      ShapeCase{0.975f, 2.0f / 3.0f, 0.5f},                           // flat with 5 % fades
                      ShapeCase{0.5f, 1.0f, 0.526315f}, ShapeCase{0.975f, 1.0f, 0.5f}));

TEST_F(SBStutterTest, SizeTextsFollowTheSyncMode) {
    char text[32];
    stutter.parameterText(0, text, sizeof text, 0.5f);
    EXPECT_STREQ(text, "1\\16");
    stutter.setOption(0, SBStutter::freeTime);
    stutter.parameterText(0, text, sizeof text, 0.0f);
    EXPECT_STREQ(text, "500 ms");
    stutter.parameterText(0, text, sizeof text, 1.0f);
    EXPECT_STREQ(text, " 3 ms");
    stutter.parameterText(2, text, sizeof text, 0.25f);
    EXPECT_STREQ(text, "25.00");
}

TEST_F(SBStutterTest, TheBeatLockedModeGatesOnTheHostsBeatPosition) {
    stutter.setOption(0, SBStutter::syncPosition);
    stutter.setParameter(0, 0.5f);  // dotted row 10: 1\16, 5512 frames
    stutter.setParameter(1, 1.0f);
    stutter.setParameter(2, 2.0f / 3.0f);
    stutter.setParameter(3, 0.0f);
    stutter.start();
    // Halfway into a slice the gain has settled on the flat top; at its very end it has fallen.
    engine.info.setBeatPosition(0.125f);
    std::vector<float> left(200, 1.0f), right(200, 1.0f);
    stutter.controlTick();
    stutter.process(left.data(), right.data(), 200);
    EXPECT_NEAR(left.back(), 1.0f, 1e-3);
    EXPECT_EQ(left, right);
    engine.info.setBeatPosition(0.25f - 200.0f / 22050.0f);
    left.assign(200, 1.0f);
    right.assign(200, 1.0f);
    stutter.process(left.data(), right.data(), 200);
    EXPECT_LT(left.back(), 0.2f);
}
