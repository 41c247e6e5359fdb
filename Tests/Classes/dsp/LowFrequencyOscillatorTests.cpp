/*
 * Checks the oscillator's shapes as a pure function of phase, then its running phase through
 * advance() and reset(). Phases count cycles, and both shapes start at 0, peak at a quarter and
 * bottom out at three quarters.
 */
#include "Classes/dsp/LowFrequencyOscillator.h"

#include <gtest/gtest.h>

namespace {

using Shape = LowFrequencyOscillator::Shape;

struct ValueCase {
    Shape shape;
    double phaseCycles;
    double expected;
};

class LowFrequencyOscillatorValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LowFrequencyOscillatorValueTest, ShapesLineUpOverTheCycle) {
    EXPECT_NEAR(LowFrequencyOscillator::valueAt(GetParam().phaseCycles, GetParam().shape), GetParam().expected, 1e-12);
}

// Phases outside one cycle are folded back: 1.25 reads like 0.25 and gives 1, -0.25 reads like
// 0.75 and gives -1.
INSTANTIATE_TEST_SUITE_P(Table, LowFrequencyOscillatorValueTest,
                         ::testing::Values(ValueCase{Shape::sine, 0.0, 0.0}, ValueCase{Shape::sine, 0.25, 1.0},
                                           ValueCase{Shape::sine, 0.75, -1.0}, ValueCase{Shape::sine, 1.25, 1.0},
                                           ValueCase{Shape::triangle, 0.0, 0.0}, ValueCase{Shape::triangle, 0.125, 0.5},
                                           ValueCase{Shape::triangle, 0.25, 1.0}, ValueCase{Shape::triangle, 0.5, 0.0},
                                           ValueCase{Shape::triangle, 0.75, -1.0}, ValueCase{Shape::triangle, -0.25, -1.0}));

TEST(LowFrequencyOscillatorTest, AdvancesByRateAndWraps) {
    LowFrequencyOscillator oscillator;
    oscillator.prepare(1000.0);
    oscillator.advance(250, 2.0);
    EXPECT_DOUBLE_EQ(oscillator.phaseCycles(), 0.5);
    // 250 frames at 2 Hz and 1000 frames per second made 0.5 cycles; 400 more add 0.8, and 1.3
    // wraps to 0.3.
    oscillator.advance(400, 2.0);
    EXPECT_NEAR(oscillator.phaseCycles(), 0.3, 1e-12);
    oscillator.advance(100, -5.0);  // a negative rate stands still
    EXPECT_NEAR(oscillator.phaseCycles(), 0.3, 1e-12);
    oscillator.reset();
    EXPECT_EQ(oscillator.phaseCycles(), 0.0);
}

}  // namespace
