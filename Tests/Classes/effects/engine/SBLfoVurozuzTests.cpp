/*
 * Exercises a low-frequency oscillator that yields one value per control tick of 200 frames. A
 * rate row or a free rate sets the phase increment; phase plus offset goes through the chosen
 * shape and then through optional quantisation. restart() resets the phase and returns the first
 * value, so most shape tests hold the phase still and move only the offset. The oscillator
 * registers itself for tempo changes and lists its glide table with the shared timing block, and
 * it removes both when destroyed.
 */
#include "Classes/effects/engine/SBLfoVurozuz.h"

#include "Classes/effects/engine/SBRateTable.h"
#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

// Rate values that select a row of the 10-row straight table (round to nearest over 9 steps).
float rowOf10(int row) { return static_cast<float>(row) / 9.0f; }

class SBLfoTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBLfoVurozuz lfo{engine.info};

    // The value at phase offset `d` with the phase held at 0 (the "Off" rate row).
    float valueAt(std::int32_t shape, float d) {
        lfo.setShape(shape);
        // With no increment the phase stays at 0, so the offset alone decides the value. All
        // settings come before restart(), which computes the value it returns.
        lfo.setParameter(1, 0.0f);
        lfo.setParameter(0, d);
        return lfo.restart();
    }
    std::string text(std::uint32_t index, float value) const {
        // The starting text shows whether a call wrote anything: an index without a text must
        // leave it as it is.
        char buffer[32] = "untouched";
        lfo.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBLfoTest, ConstructedState) {
    EXPECT_EQ(lfo.parameterCount(), 2);
    EXPECT_EQ(lfo.typeId(), 0);
    EXPECT_STREQ(lfo.displayName(), "SBEffect unspecified");
    EXPECT_EQ(lfo.steps()[2], 0.5f);
    EXPECT_EQ(lfo.steps()[0], 0.0f);
    EXPECT_EQ(lfo.increment(), 0.0);
    EXPECT_EQ(lfo.glideTable().rows().rows, 1);
    EXPECT_EQ(lfo.glideTable().rows().steps, 16);
    // It follows the tempo and lists its glide table with the timing block.
    EXPECT_EQ(engine.listeners.size(), 1u);
    EXPECT_EQ(engine.info.initialisableObjects().size(), 1u);
}

TEST_F(SBLfoTest, LeavesTheListsWhenDestroyed) {
    { SBLfoVurozuz other(engine.info); EXPECT_EQ(engine.listeners.size(), 2u); }
    EXPECT_EQ(engine.listeners.size(), 1u);
    EXPECT_EQ(engine.info.initialisableObjects().size(), 1u);
}

TEST_F(SBLfoTest, TheOffRowHoldsTheValue) {
    lfo.setShape(5);
    lfo.setParameter(0, 0.3f);
    lfo.setParameter(1, rowOf10(0));
    EXPECT_EQ(lfo.increment(), 0.0);
    const float first = lfo.restart();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(lfo.nextValue(), first);
}

TEST_F(SBLfoTest, ABarRowLastsTwoBarsPerCycle) {
    lfo.setParameter(1, rowOf10(2));  // "bar": 4 beats, 88200 frames
    // A cycle is two bars, 176400 frames, and a tick advances 200 of them. The comparison is
    // exact, so the expression keeps the division before the multiplication.
    EXPECT_EQ(lfo.increment(), 200.0 * (1.0 / 176400.0));
    lfo.setRateDivider(1.0f);  // index 3: an eighth of the speed
    // Going to another row and back makes the value change, so the increment is worked out again
    // with the new divider.
    lfo.setParameter(1, rowOf10(3));
    lfo.setParameter(1, rowOf10(2));
    EXPECT_EQ(lfo.increment(), 200.0 * (1.0 / 176400.0) * 0.125);
    lfo.setRateDivider(0.25f);  // index 0
    // The tempo is the same as before, but the call still recomputes the increment and so picks up
    // the divider.
    lfo.bpmChanged(120.0);
    EXPECT_EQ(lfo.increment(), 200.0 * (1.0 / 176400.0));
}

TEST_F(SBLfoTest, FollowsANewTempo) {
    lfo.setParameter(1, rowOf10(2));
    engine.info.setTempo(60.0);
    // The timing block has the new tempo before the listeners are called. At 60 BPM a beat is
    // 44100 frames, so a cycle of two bars doubles to 352800.
    for (SBBPMChangeInterface* listener : engine.listeners) listener->bpmChanged(60.0);
    EXPECT_EQ(lfo.increment(), 200.0 * (1.0 / 352800.0));
}

TEST_F(SBLfoTest, FreeRateAndTheRateModeSwitch) {
    lfo.setParameter(1, 0.0f);
    EXPECT_EQ(lfo.increment(), 0.0);  // straight mode, "Off" row
    // Switching the mode does not by itself replace the rate; the increment is checked only after
    // parameter 1 has been sent again.
    lfo.setOption(0, 2);
    EXPECT_EQ(lfo.rateMode(), 2);
    EXPECT_EQ(lfo.getOption(0), 2);
    lfo.setParameter(1, 0.0f);  // unchanged value, but a new mode: recomputed in free time
    EXPECT_EQ(lfo.increment(), 200.0 * (1.0 / (2.0 * 176432.0)));  // 4 s + 32 frames
    lfo.setParameter(0, 0.7f);
    lfo.setOption(0, 2);  // sends the stored value (0) of parameter 0 again
    EXPECT_EQ(lfo.phaseOffset(), 0.0f);
}

TEST_F(SBLfoTest, RestartPutsTheIncrementBackInSinglePrecision) {
    lfo.setParameter(1, rowOf10(5));  // 1/8: 11025 frames
    const double exact = lfo.increment();
    lfo.restart();
    // 200 / 22050 has no exact binary form, so the value rounded to float differs from the double
    // read before.
    EXPECT_EQ(lfo.increment(), static_cast<double>(static_cast<float>(exact)));
    EXPECT_EQ(lfo.phase(), 0.0);
}

// The random shapes' first draw from the seed 19169: one Park-Miller step, scaled by 2^-31.
constexpr float kFirstRandom = static_cast<float>(static_cast<double>(19169LL * 16807 % 2147483647) * 0x1p-31);

struct ShapeCase {
    std::int32_t shape;
    float d;
    float value;
};

class SBLfoShapeTest : public SBLfoTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SBLfoShapeTest, ShapeValue) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(valueAt(c.shape, c.d), c.value) << "shape " << c.shape << " at " << c.d;
}

// Shapes 5 to 10 are ramps and their curves: d, d squared, 1 - (1 - d) squared, 1 - d, (1 - d)
// squared and 1 - d squared; shape 7 at 0.25 gives 1 - 0.5625 = 0.4375. Shapes 3 and 4 are pulses
// that are still high exactly at their edge, 0.5 and 0.75. The random shapes use only the upper
// half of the range, so the first draw of shape 11 gives about 0.575.
INSTANTIATE_TEST_SUITE_P(
    Table, SBLfoShapeTest,
    ::testing::Values(ShapeCase{0, 0.0f, 0.0f}, ShapeCase{0, 0.25f, 0.5f}, ShapeCase{0, 0.5f, 1.0f},
                      ShapeCase{1, 0.25f, 0.5f}, ShapeCase{1, 0.75f, 0.5f}, ShapeCase{1, 0.5f, 1.0f},
                      ShapeCase{2, 0.25f, 0.25f}, ShapeCase{2, 0.75f, 0.25f}, ShapeCase{3, 0.5f, 1.0f},
                      ShapeCase{3, 0.5001f, 0.0f}, ShapeCase{4, 0.75f, 1.0f}, ShapeCase{4, 0.8f, 0.0f},
                      ShapeCase{5, 0.25f, 0.25f}, ShapeCase{6, 0.75f, 0.5625f}, ShapeCase{7, 0.25f, 0.4375f},
                      ShapeCase{8, 0.25f, 0.75f}, ShapeCase{9, 0.75f, 0.0625f}, ShapeCase{10, 0.75f, 0.4375f},
                      ShapeCase{11, 0.25f, 0.5f},  // still the first half cycle: nothing drawn yet
                      ShapeCase{11, 0.5f, 0.5f + 0.5f * kFirstRandom},
                      ShapeCase{12, 0.75f, 0.5f + 0.5f * (0.75f * kFirstRandom)},  // from 0 towards the draw
                      ShapeCase{14, 0.5f, 0.0f}));

TEST_F(SBLfoTest, QuantisationRoundsDownToItsLevels) {
    // Four steps give five levels: the value times 5 is cut to a whole number and divided by 4. So
    // 0.3 gives 1.5, cut to 1, or 0.25, and 0.8 already reaches the top level.
    lfo.setQuantiseSteps(4);
    EXPECT_EQ(valueAt(5, 0.3f), 0.25f);
    EXPECT_EQ(valueAt(5, 1.0f), 1.0f);  // 5/4, limited to 1
    EXPECT_EQ(valueAt(5, 0.8f), 1.0f);
    // Zero turns quantisation off; the ramp comes through unchanged.
    lfo.setQuantiseSteps(0);
    EXPECT_EQ(valueAt(5, 0.3f), 0.3f);
}

TEST_F(SBLfoTest, StepSequenceStartsAtTheOffsetsStep) {
    std::array<float, 16> steps{};
    // Each step holds its own index over 16, exact in float, so the value read back tells which
    // step was played.
    for (std::size_t i = 0; i < 16; ++i) steps[i] = static_cast<float>(i) / 16.0f;
    lfo.setSteps(steps);
    // The offset is spread over 15 intervals, so 1.0 lands on the last step and not one past it.
    EXPECT_EQ(valueAt(13, 1.0f), 15.0f / 16.0f);
    EXPECT_EQ(valueAt(13, 0.0f), 0.0f);
    EXPECT_EQ(valueAt(13, 0.5f), 7.0f / 16.0f);  // trunc(7.5)
}

TEST_F(SBLfoTest, RandomShapesDrawOncePerHalfCycle) {
    lfo.setShape(11);
    lfo.setParameter(1, rowOf10(9));  // 1/128: a cycle of 1378 frames, 6.9 ticks
    float last = lfo.restart();
    int changes = 0;
    // 69 ticks are 13800 frames, about ten cycles and so some twenty half cycles. The limits of 18
    // and 20 leave room for where the ticks fall around the first and last draw.
    for (int tick = 0; tick < 69; ++tick) {  // ten cycles
        const float v = lfo.nextValue();
        // A draw is below 1 and is mapped to 0.5 + 0.5 * draw, so 1 itself is never reached.
        ASSERT_GE(v, 0.5f);
        ASSERT_LT(v, 1.0f);
        if (v != last) ++changes;
        last = v;
    }
    EXPECT_GE(changes, 18);
    EXPECT_LE(changes, 20);
}

TEST_F(SBLfoTest, RunningOnceStopsAtTheEndOfTheCycle) {
    lfo.setShape(5);
    lfo.setRunMode(1);
    lfo.setParameter(1, rowOf10(9));
    lfo.restart();
    // Ten ticks are 2000 frames, more than the cycle of 1378, so the end is passed on the seventh
    // tick. The phase then stays at 1.0 instead of wrapping, and the ramp holds its top value.
    for (int tick = 0; tick < 10; ++tick) lfo.nextValue();
    EXPECT_TRUE(lfo.isFinished());
    EXPECT_EQ(lfo.phase(), 1.0);
    EXPECT_EQ(lfo.nextValue(), 1.0f);
    lfo.restart();
    EXPECT_FALSE(lfo.isFinished());
}

TEST_F(SBLfoTest, LockedToTheBeatHoldsThePhaseWhileTheFlagIsClear) {
    lfo.setShape(5);
    lfo.setRunMode(2);
    lfo.setParameter(1, rowOf10(9));
    // The position lies between two beats. Running freely, ten ticks at this rate would pass a
    // whole cycle, so a ramp that stays at 0 shows that the phase is held.
    engine.info.setBeatPosition(1.3f);
    for (int tick = 0; tick < 10; ++tick) ASSERT_EQ(lfo.nextValue(), 0.0f);
}

TEST_F(SBLfoTest, ParameterTexts) {
    EXPECT_EQ(text(0, 0.5f), "180");
    EXPECT_EQ(text(1, rowOf10(2)), "bar");
    lfo.setOption(0, 1);
    // This mode has a longer list, where 2 / 18 selects row 2.
    EXPECT_EQ(text(1, 2.0f / 18.0f), "1.5 bars");
    lfo.setOption(0, 2);
    EXPECT_EQ(text(1, 0.0f), "0.50 hz");  // 2000 / (4000 + 32)
    lfo.setOption(0, 7);
    // A mode that does not exist gives a dot instead of a rate.
    EXPECT_EQ(text(1, 0.5f), ".");
    EXPECT_EQ(text(2, 0.25f), "25.00 %");
    EXPECT_EQ(text(3, 0.25f), "untouched");
}
