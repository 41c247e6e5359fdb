/*
 * These tests check a value that glides linearly to a target over a set number of frames.
 * setTarget only notes the target, latchTarget starts the glide from the current value, and
 * advance moves it by some frames and returns the result. snapToTarget ends a glide at once.
 */
#include "Classes/dsp/SmoothedParameter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SmoothedParameterTest, GlidesLinearlyToANewTargetOverTheRamp) {
    SmoothedParameter parameter(0.0f);
    parameter.setRampFrames(100);
    parameter.setTarget(1.0f);
    EXPECT_FLOAT_EQ(parameter.value(), 0.0f);  // nothing moves before the render side latches
    parameter.latchTarget();
    EXPECT_TRUE(parameter.isGliding());
    EXPECT_FLOAT_EQ(parameter.advance(25), 0.25f);
    EXPECT_FLOAT_EQ(parameter.advance(50), 0.75f);
    EXPECT_FLOAT_EQ(parameter.advance(50), 1.0f);  // never overshoots
    EXPECT_FALSE(parameter.isGliding());
}

// The second glide gets the full 10 frames again, from 5 to -5 at one unit per frame, so it passes
// 0 after five of them.
TEST(SmoothedParameterTest, ANewTargetMidGlideRestartsFromTheValueReached) {
    SmoothedParameter parameter(0.0f);
    parameter.setRampFrames(10);
    parameter.setTarget(10.0f);
    parameter.latchTarget();
    EXPECT_FLOAT_EQ(parameter.advance(5), 5.0f);
    parameter.setTarget(-5.0f);
    parameter.latchTarget();
    EXPECT_FLOAT_EQ(parameter.advance(5), 0.0f);
    EXPECT_FLOAT_EQ(parameter.advance(100), -5.0f);
}

TEST(SmoothedParameterTest, OnlyTheLastTargetBeforeALatchCounts) {
    SmoothedParameter parameter(0.0f);
    parameter.setRampFrames(4);
    parameter.setTarget(3.0f);
    parameter.setTarget(8.0f);
    parameter.latchTarget();
    // Half of a 4-frame ramp to 8; had the first target counted, the value would differ.
    EXPECT_FLOAT_EQ(parameter.advance(2), 4.0f);
    EXPECT_FLOAT_EQ(parameter.target(), 8.0f);
}

TEST(SmoothedParameterTest, IgnoresNonFiniteTargets) {
    SmoothedParameter parameter(2.0f);
    parameter.setTarget(std::numeric_limits<float>::quiet_NaN());
    parameter.setTarget(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(parameter.target(), 2.0f);
}

TEST(SmoothedParameterTest, SnapJumpsToTheTarget) {
    SmoothedParameter parameter(0.0f);
    parameter.setRampFrames(1000);
    parameter.setTarget(7.0f);
    parameter.latchTarget();
    parameter.advance(1);
    parameter.snapToTarget();
    EXPECT_FLOAT_EQ(parameter.value(), 7.0f);
    EXPECT_FALSE(parameter.isGliding());
}

TEST(SmoothedParameterTest, ATinyDistanceStillArrives) {
    SmoothedParameter parameter(1.0f);
    parameter.setRampFrames(1u << 30);
    // The sum rounds to the next float above 1. Spread over 2^30 frames, each step is about 1e-16,
    // too small to change 1, so advance has to land on the target itself instead of adding
    // forever.
    parameter.setTarget(1.0f + 1.0e-7f);  // each step rounds away against 1
    parameter.latchTarget();
    EXPECT_EQ(parameter.advance(1), 1.0f + 1.0e-7f);
    EXPECT_FALSE(parameter.isGliding());
}

}  // namespace
