/*
 * Checks a delay that records its input into a ring and plays it back in reversed, faded segments.
 * Length and text tests set the mode and time and read the result without audio. Playback tests
 * call start() and then alternate a control tick with an in-place block of up to 200 frames, so
 * expected samples are taken from a separate copy of the input. The figures assume 22050 frames
 * per beat, the fixture's starting tempo.
 */
#include "Classes/effects/engine/SBReverseDelayV.h"

#include "EngineTiming.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBReverseDelayTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBReverseDelayV reverse{engine.info};

    std::string text(std::uint32_t index, float value) {
        char buffer[32] = "";
        reverse.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            reverse.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            reverse.process(left.data() + done, right.data() + done, n);
        }
    }
};

// One row of the length table: mode goes to option 0 and x to parameter 0, while frames and text
// are what they must give.
struct LengthCase {
    std::int32_t mode;
    float x;
    std::uint32_t frames;
    const char* text;
};

class SBReverseDelayLengthTest : public SBReverseDelayTest, public ::testing::WithParamInterface<LengthCase> {};

}  // namespace

TEST_P(SBReverseDelayLengthTest, TimeModesGiveTheirLengthsAndTexts) {
    const LengthCase c = GetParam();
    reverse.setOption(0, c.mode);
    reverse.setParameter(0, c.x);
    EXPECT_EQ(reverse.leftLength(), c.frames);
    // The length is checked twice: as the state left by the two setters and as a direct
    // calculation from mode and x. The text call takes no mode, so it depends on the option set
    // above.
    EXPECT_EQ(reverse.lengthFrames(c.mode, c.x), c.frames);
    EXPECT_EQ(text(0, c.x), c.text);
}

// Note values count beats of 22050 frames, with fractions cut: a sixteenth is 5512.5 and becomes
// 5512. Mode 2 runs linearly from 88.2 to 22050 frames, so 0.5 gives 11069. Near the top its text
// changes to "Off" while the length still follows x. A mode outside the list gives no length and a
// dot.
INSTANTIATE_TEST_SUITE_P(Modes, SBReverseDelayLengthTest,
                         ::testing::Values(LengthCase{0, 0.0f, 44100, "1\\2"}, LengthCase{0, 0.1f, 22050, "1\\4"},
                                           LengthCase{1, 0.5f, 5512, "1\\16"}, LengthCase{2, 0.0f, 88, "0.00"},
                                           LengthCase{2, 0.5f, 11069, "50.00"}, LengthCase{2, 0.995f, 21940, "Off"},
                                           LengthCase{2, 1.0f, 22050, "Off"}, LengthCase{7, 0.5f, 0, "."}));

TEST_F(SBReverseDelayTest, NamesAndTheRingAtTheStartingValues) {
    EXPECT_STREQ(reverse.displayName(), "Reverse Delay");
    EXPECT_EQ(reverse.typeId(), 21);
    EXPECT_EQ(reverse.effectFlag(), 1);
    // The ring spans six beats: 6 x 22050 = 132300.
    EXPECT_EQ(reverse.bufferLength(), 132300u);
    EXPECT_EQ(reverse.leftLength(), 22050u);
    EXPECT_EQ(reverse.rightLength(), 22050u);
    std::vector<std::string> modes;
    reverse.optionText(1, modes);
    EXPECT_EQ(modes, (std::vector<std::string>{"Sync", "SyncTP", "Free"}));
    EXPECT_EQ(text(3, 0.25f), "25.00");
}

TEST_F(SBReverseDelayTest, AModeChangeTakesEffectAtOnce) {
    reverse.setParameter(0, 1.0f);
    reverse.setOption(0, 2);
    EXPECT_EQ(reverse.leftLength(), 22050u);
    EXPECT_EQ(reverse.getOption(0), 2);
}

TEST_F(SBReverseDelayTest, TheFadeLengthFollowsFadeAndTheSegment) {
    // The fade grows linearly from 64 frames to half the segment less 64: 22050 / 2 - 64 = 10961.
    // A setting of 0.25 gives 64 + 0.25 x 10897 = 2788 after truncation.
    for (const auto& [fade, frames] : {std::pair{0.25f, 2788}, {0.0f, 64}, {1.0f, 10961}}) {
        reverse.setParameter(3, fade);
        reverse.start();
        reverse.tempoChanged();  // a segment of the full length at the next frame
        std::vector<float> left(1, 0.0f), right = left;
        reverse.process(left.data(), right.data(), 1);
        EXPECT_EQ(reverse.leftFadeLength(), frames) << fade;
    }
}

TEST_F(SBReverseDelayTest, SilentForTheFirstSegmentThenTheInputBackwards) {
    reverse.setParameter(2, 0.0f);  // no feedback
    reverse.setParameter(3, 0.0f);  // 64-frame fades
    reverse.controlTick();
    reverse.start();
    const std::vector<float> input = SignalProbe::noise(50000, 21, 0.8f);
    std::vector<float> left = input, right = input;
    run(left, right);
    for (std::size_t i = 0; i < 22051; ++i) ASSERT_EQ(left[i], 0.0f) << i;
    // The next segment begins at frame 22051 and plays the frame recorded j frames before it.
    constexpr std::size_t kStart = 22051;
    // The middle of the segment must match bit for bit, so it plays at unit gain. For j = 64,
    // output frame 22115 equals input frame 21987. The first and last 64 frames are left out
    // because the fades scale them; the loop below checks the fade-in, where j = 32 plays at half
    // level.
    for (std::size_t j = 64; j + 64 <= 22050; ++j) ASSERT_EQ(left[kStart + j], input[kStart - j]) << j;
    for (std::size_t j = 1; j < 64; ++j)
        ASSERT_FLOAT_EQ(left[kStart + j], input[kStart - j] * static_cast<float>(j) / 64.0f) << j;
    EXPECT_EQ(left[kStart], 0.0f);
}

TEST_F(SBReverseDelayTest, FeedbackRecordsTheInputLessTheOutputWithinBounds) {
    reverse.setParameter(2, 1.0f);
    reverse.controlTick();
    reverse.start();
    // 132300 frames fill the whole ring once, so feedback at its maximum has several segments in
    // which to build up. The lower bound on the peak keeps a silent output from passing.
    std::vector<float> left = SignalProbe::noise(132300, 22), right = SignalProbe::noise(132300, 23);
    run(left, right);
    EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right));
    EXPECT_LE(SignalProbe::peak(left), 1.0);
    EXPECT_GT(SignalProbe::peak(left), 0.1);
}

TEST_F(SBReverseDelayTest, ASlowTempoNeedsNoNewMemory) {
    // The tempo is set in the shared info before the effect is notified. At 45 BPM a beat is 58800
    // frames and six beats are 352800, so the larger ring must fit into memory reserved earlier.
    engine.info.setTempo(45.0);
    const platform::rt::AudioThreadScope audioThread;
    const qbtest::AllocationCounter allocations;
    reverse.bpmChanged(45.0);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(reverse.bufferLength(), 352800u);
}
