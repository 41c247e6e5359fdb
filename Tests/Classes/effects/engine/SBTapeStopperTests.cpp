/*
 * Drives the tape stopper through its three stop modes and watches the read position and speed
 * that result. The tests set options and parameters first, then call start(), then process frames;
 * the bar length and cycle length come from the tempo held in the shared engine timing. Most
 * motion tests step one frame at a time, so that a callback can see the state after each frame.
 * The others cover texts, the slope curve, the sound of the first cycle and a tempo change on the
 * audio thread.
 */
#include "Classes/effects/engine/SBTapeStopper.h"

#include "EngineTiming.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBTapeStopperTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBTapeStopper tape{engine.info};

    // The buffer starts as an empty string, so the result is valid even when nothing is written
    // for an index.
    std::string text(std::uint32_t index, float value) {
        char buffer[32] = "";
        tape.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    // Runs `frames` frames of noise a frame at a time, calling `each` after every frame.
    template <class Each>
    void runFrames(std::size_t frames, Each each) {
        const std::vector<float> input = SignalProbe::noise(frames, 61, 0.5f);
        for (std::size_t n = 0; n < frames; ++n) {
            float l = input[n], r = input[n];
            tape.process(&l, &r, 1);
            each(n);
        }
    }
};

}  // namespace

TEST_F(SBTapeStopperTest, NamesSizesAndTexts) {
    EXPECT_STREQ(tape.displayName(), "TapeStopper");
    EXPECT_EQ(tape.typeId(), 16);
    // Four beats of 22050 frames.
    EXPECT_EQ(tape.barFrames(), 88200u);
    EXPECT_EQ(tape.value(0), 0.44f);
    EXPECT_EQ(tape.value(2), 0.23f);
    // The default size of 1\8 is half a beat, 22050 / 2 = 11025 frames.
    EXPECT_EQ(tape.cycleFrames(), 11025u);
    EXPECT_EQ(text(0, 0.44f), "1\\8");
    EXPECT_EQ(text(0, 0.0f), "Off");
    EXPECT_EQ(text(1, 0.5f), "50.00");
    EXPECT_EQ(text(4, 0.5f), "");
    tape.setParameter(0, 0.0f);
    EXPECT_EQ(tape.cycleFrames(), 0u);
    tape.setOption(0, 2);
    // Free mode counts in milliseconds, and a larger value gives a shorter cycle: 0 is 500 ms or
    // 22050 frames, 1 is 10 ms or 441 frames.
    EXPECT_EQ(tape.cycleFrames(), 22050u);
    EXPECT_EQ(text(0, 0.0f), "500 ms");
    tape.setParameter(0, 1.0f);
    EXPECT_EQ(tape.cycleFrames(), 441u);
    EXPECT_EQ(text(0, 1.0f), "10 ms");
    // Option 4 lies past the three size modes; it yields no cycle and a placeholder text.
    tape.setOption(0, 4);
    EXPECT_EQ(tape.cycleFrames(), 0u);
    EXPECT_EQ(text(0, 1.0f), ".");
    std::vector<std::string> sizes, stops, none;
    tape.optionText(0, sizes);
    tape.optionText(1, stops);
    tape.optionText(2, none);
    EXPECT_EQ(sizes, (std::vector<std::string>{"Sync", "SyncTP", "Free"}));
    EXPECT_EQ(stops, (std::vector<std::string>{"Stop", "Scratch", "Manual"}));
    EXPECT_TRUE(none.empty());
}

TEST_F(SBTapeStopperTest, TheSlopeBendsTheReadIncrement) {
    // A slope of 0.5 leaves the speed as it is, while the ends bend it by cubics. For v = 0.3,
    // slope 0 gives 1 - 0.7^3 = 0.657 and slope 1 gives 0.6 - 0.027 = 0.573.
    for (const double v : {0.0, 0.3, 0.8}) {
        EXPECT_DOUBLE_EQ(SBTapeStopper::readIncrement(v, 0.5), v);
        EXPECT_DOUBLE_EQ(SBTapeStopper::readIncrement(v, 0.0), 1.0 - (1.0 - v) * (1.0 - v) * (1.0 - v));
        EXPECT_DOUBLE_EQ(SBTapeStopper::readIncrement(v, 1.0), 2.0 * v - v * v * v);
    }
}

TEST_F(SBTapeStopperTest, TheFirstCycleSoundsLikeTheInput) {
    tape.setParameter(1, 0.0f);  // braking by 0.025 a beat
    tape.start();
    // A smooth input: the playback falls behind the recording by a fraction of a frame only.
    const std::vector<float> input = SignalProbe::sine(100.0, 2000, 0.5f);
    std::vector<float> left = input, right = input;
    tape.process(left.data(), right.data(), 2000);
    // The same DC blocker over the input itself.
    float previousInput = 0.0f, previousOutput = 0.0f;
    // Only the early frames are compared, because the lag behind the input grows as the tape
    // brakes.
    for (std::size_t n = 0; n < 500; ++n) {
        previousOutput = static_cast<float>(static_cast<double>(input[n] - previousInput) + 0.998 * previousOutput);
        previousInput = input[n];
        ASSERT_NEAR(left[n], previousOutput, 1e-3) << n;
    }
}

TEST_F(SBTapeStopperTest, StopHaltsWithinASixteenthAtFullBrake) {
    tape.setOption(0, 2);
    tape.setParameter(0, 0.0f);  // 500 ms cycles
    tape.setParameter(1, 1.0f);
    tape.start();
    double heldAt = -1.0;
    runFrames(3000, [&](std::size_t n) {
        // A sixteenth of a beat is 22050 / 16, about 1378 frames, so the tape has halted by frame
        // 1400. The 3000 frames end well inside the first cycle of 22050.
        if (n == 1400) heldAt = tape.readPosition();
        if (n > 1400) {
            ASSERT_EQ(tape.readPosition(), heldAt) << n;
        }
    });
    EXPECT_EQ(tape.speed(), 0.0);
}

TEST_F(SBTapeStopperTest, ScratchSwingsWithinTheBar) {
    tape.setOption(0, 2);
    tape.setOption(1, 1);
    tape.setParameter(0, 0.0f);  // 500 ms cycles
    tape.setParameter(1, 0.6f);
    tape.start();
    double lowest = 1.0, highest = 0.0;
    // 60000 frames span more than two and a half cycles, enough to see both directions and the
    // restarts.
    runFrames(60000, [&](std::size_t) {
        lowest = std::min(lowest, tape.speed());
        highest = std::max(highest, tape.speed());
        ASSERT_GE(tape.readPosition(), 0.0);
        ASSERT_LT(tape.readPosition(), static_cast<double>(tape.barFrames()));
    });
    EXPECT_LT(lowest, -0.5);  // it plays backwards, until the recording's start turns it
    EXPECT_GE(lowest, -1.0);
    EXPECT_GT(highest, 0.99);
    EXPECT_LT(highest, 1.01);
}

TEST_F(SBTapeStopperTest, ManualMovesBySlowDownFramesAFrame) {
    tape.setOption(1, 2);
    tape.setParameter(1, 0.5f);
    tape.start();
    runFrames(100, [](std::size_t) {});
    // 100 frames at 0.5 a frame.
    EXPECT_EQ(tape.readPosition(), 50.0);
}

TEST_F(SBTapeStopperTest, ASlowTempoNeedsNoNewMemory) {
    engine.info.setTempo(45.0);
    const platform::rt::AudioThreadScope audioThread;
    const qbtest::AllocationCounter allocations;
    tape.bpmChanged(45.0);
    EXPECT_EQ(allocations.count(), 0u);
    // 44100 * 60 / 45 = 58800 frames a beat, times four. The effect was built before the counter,
    // so only the tempo change is measured.
    EXPECT_EQ(tape.barFrames(), 235200u);
}
