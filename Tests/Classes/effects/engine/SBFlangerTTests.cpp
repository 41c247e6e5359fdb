/*
 * Exercises a stereo flanger and chorus whose two delay lines have feedback and a filter in their
 * path. A control tick moves the delays and the filter towards their knob values, and the block of
 * up to 200 frames after it is processed in place. start() skips the glides, so the signal tests
 * set the knobs first and then start. The lines cover four beats and change length with the tempo
 * without allocating.
 */
#include "Classes/effects/engine/SBFlangerT.h"

#include "EngineTiming.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBFlangerTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBFlangerT flanger{engine.info};

    std::string text(std::uint32_t index, float value) {
        char buffer[32] = "";
        flanger.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    // Runs the flanger as its knob engine does: a tick, then a control period of frames.
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            flanger.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            flanger.process(left.data() + done, right.data() + done, n);
        }
    }
    // The open filters, no feedback, both delays at x = 0 (44 frames), then started.
    void startPlain(float feedback) {
        // The knobs are set before start(), which puts the delays and the filter straight at their
        // targets. An impulse then meets a fixed delay of 44 frames instead of one still gliding.
        flanger.setParameter(0, 0.0f);
        flanger.setParameter(1, 0.0f);
        flanger.setParameter(2, feedback);
        flanger.setParameter(3, 0.5f);
        flanger.start();
    }
};

struct DelayCase {
    std::int32_t mode;
    float x;
    float frames;
    const char* text;
};

// Joins the shared fixture with the table of cases, so each case gets a flanger of its own.
class SBFlangerDelayTest : public SBFlangerTest, public ::testing::WithParamInterface<DelayCase> {};

}  // namespace

TEST_P(SBFlangerDelayTest, DelayModesGiveTheirFramesAndTexts) {
    const DelayCase c = GetParam();
    // The frame count is compared exactly because delays are whole frames: 1 ms is 44.1 frames and
    // gives 44.
    EXPECT_EQ(flanger.delayFrames(c.mode, c.x), c.frames);
    flanger.setOption(0, c.mode);
    EXPECT_EQ(text(0, c.x), c.text);
}

// Mode 0 bends its range by a square, 44 + 0.25 * 838 = 253.5, cut to 253 in the middle, while
// mode 1 is straight, with 1521 halfway between 882 and 2160. Mode 2 runs the other way, from long
// to short, and reads "Off" near its end. Mode 5 does not exist and gives no delay and a dot.
INSTANTIATE_TEST_SUITE_P(Modes, SBFlangerDelayTest,
                         ::testing::Values(DelayCase{0, 0.0f, 44.0f, "1.00 ms"}, DelayCase{0, 0.5f, 253.0f, "5.74 ms"},
                                           DelayCase{0, 1.0f, 882.0f, "20.00 ms"}, DelayCase{1, 0.0f, 882.0f, "20.00 ms"},
                                           DelayCase{1, 0.5f, 1521.0f, "34.49 ms"}, DelayCase{1, 1.0f, 2160.0f, "48.98 ms"},
                                           DelayCase{2, 0.0f, 1348.0f, "0.00 %"}, DelayCase{2, 0.5f, 238.0f, "50.00 %"},
                                           DelayCase{2, 0.995f, 42.0f, "Off"}, DelayCase{5, 0.5f, 0.0f, "."}));

TEST_F(SBFlangerTest, NamesOptionsAndTexts) {
    EXPECT_STREQ(flanger.displayName(), "test");
    EXPECT_EQ(flanger.typeId(), 27);
    EXPECT_EQ(flanger.effectFlag(), 1);
    const char* names[] = {"Delay Left", "Delay Right", "Feedback", "Filter"};
    // The values of a new flanger are not its parameter defaults: feedback starts at 0.58, while
    // the default reported for each of the four is 0.5.
    const float initial[] = {0.0f, 0.01f, 0.58f, 0.5f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32];
        flanger.parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(flanger.value(i), initial[i]);
        EXPECT_EQ(flanger.parameterDefault(i), 0.5f);
    }
    std::vector<std::string> modes, polarity, resonance, none;
    flanger.optionText(1, modes);
    flanger.optionText(2, polarity);
    flanger.optionText(3, resonance);
    flanger.optionText(4, none);
    EXPECT_EQ(modes, (std::vector<std::string>{"Flanger", "Chorus"}));
    EXPECT_EQ(polarity, (std::vector<std::string>{"Normal", "Inverse"}));
    EXPECT_EQ(resonance, (std::vector<std::string>{"Low Q", "Mid Q", "High Q"}));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(text(2, 0.58f), "58.00");
    // The filter text is centred on the middle of the knob, so 0.5 is 0 and the ends are -100 and
    // 100.
    EXPECT_EQ(text(3, 0.5f), "0.00");
    EXPECT_EQ(text(3, 0.0f), "-100.00");
    EXPECT_EQ(text(3, 1.0f), "100.00");
    EXPECT_EQ(text(4, 1.0f), "");
    EXPECT_NEAR(flanger.leftPeak().attack, 0.963392, 1e-6);
}

TEST_F(SBFlangerTest, AResonanceFromAPresetKeepsToItsThreeRows) {
    flanger.setOption(3, 7);
    EXPECT_EQ(flanger.getOption(3), 2);
    flanger.setOption(3, -1);
    EXPECT_EQ(flanger.getOption(3), 0);
    flanger.setOption(0, 2);
    // Option 0 has a third mode, so 2 is kept as it is; an index without an option reads 0.
    EXPECT_EQ(flanger.getOption(0), 2);
    EXPECT_EQ(flanger.getOption(9), 0);
}

TEST_F(SBFlangerTest, TheLinesHoldFourBeatsAndASlowTempoNeedsNoNewMemory) {
    // Four beats of 22050 frames, and the line has one slot more than its ring. At 45 BPM a beat
    // is 58800 frames, which gives 235200.
    EXPECT_EQ(flanger.ringLength(), 88200u);
    EXPECT_EQ(flanger.lineSize(), 88201u);
    engine.info.setTempo(45.0);
    // These guards come after setTempo(), so the count covers the flanger's own reaction to the
    // new tempo and nothing before it.
    const platform::rt::AudioThreadScope audioThread;
    const qbtest::AllocationCounter allocations;
    flanger.bpmChanged(45.0);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(flanger.ringLength(), 235200u);
    EXPECT_EQ(flanger.lineSize(), 235201u);
}

TEST_F(SBFlangerTest, StartSetsTheDelaysAndTheFilterWithoutGlides) {
    flanger.setParameter(0, 0.5f);
    flanger.setParameter(3, 0.2f);
    flanger.start();
    EXPECT_EQ(flanger.leftDelay().current, 253.0);
    // A step of zero means that no glide is under way, so the delay stays at 253 on the following
    // ticks.
    EXPECT_EQ(flanger.leftDelay().step, 0.0);
    EXPECT_EQ(flanger.filterValue(), 0.2f);
    // Below the middle of the knob only the low-pass closes: 0.16 is 2 * 0.2 squared, while the
    // high-pass stays at the bottom of its mapping.
    EXPECT_FLOAT_EQ(flanger.lowPass().cutoffHz(), SBDirectFilter::mappedCutoff(0.16f));
    EXPECT_EQ(flanger.highPass().cutoffHz(), SBDirectFilter::mappedCutoff(0.0f));
    // At 44100 Hz the 3 ms glide is shorter than a tick: the filter value moves at the next one.
    flanger.setParameter(3, 0.9f);
    // 3 ms are about 132 frames and a tick covers 200, so one tick completes the glide.
    flanger.controlTick();
    EXPECT_EQ(flanger.filterValue(), 0.9f);
}

TEST_F(SBFlangerTest, AnImpulseComesBackAfterTheDelayAndFeedsBackWithItsPolarity) {
    for (const std::int32_t polarity : {0, 1}) {
        flanger.setOption(2, polarity);
        startPlain(1.0f);
        std::vector<float> left = SignalProbe::impulse(400, 10), right = left;
        run(left, right);
        // Finds the position of the largest magnitude in a window, so that an inverted echo, which
        // is negative, is found too.
        const auto loudest = [&left](std::size_t from, std::size_t to) {
            return static_cast<std::size_t>(
                std::max_element(left.begin() + from, left.begin() + to,
                                 [](float a, float b) { return std::fabs(a) < std::fabs(b); }) - left.begin());
        };
        // Each window holds one echo, at about 10 + 44 = 54 and 54 + 44 = 98. The first also
        // contains frame 10, so the echo has to be louder than whatever comes out at the impulse
        // itself.
        const std::size_t first = loudest(0, 80), second = loudest(80, 150);
        // 44 frames after the impulse, and the filters' few frames of their own.
        EXPECT_NEAR(static_cast<double>(first), 54.0, 3.0) << polarity;
        EXPECT_NEAR(static_cast<double>(second), 98.0, 3.0) << polarity;
        // Polarity acts on the feedback alone: the first echo is positive in both settings, and
        // only the second one, which has been round the loop, changes sign.
        EXPECT_GT(left[first], 0.0f);
        EXPECT_EQ(left[second] > 0.0f, polarity == 0) << polarity;
        EXPECT_TRUE(SignalProbe::allFinite(left));
    }
}

TEST_F(SBFlangerTest, FullFeedbackStaysBounded) {
    startPlain(1.0f);
    std::vector<float> left = SignalProbe::noise(44100, 3, 0.9f), right = SignalProbe::noise(44100, 4, 0.9f);
    run(left, right);
    EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right));
    EXPECT_FALSE(SignalProbe::anyDenormal(left) || SignalProbe::anyDenormal(right));
    // Input peaks are at most 0.9, so a full second below 2.0 shows that the loop does not build
    // up.
    EXPECT_LT(SignalProbe::peak(left), 2.0);
    EXPECT_LT(SignalProbe::peak(right), 2.0);
}
