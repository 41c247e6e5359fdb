#include "Classes/effects/engine/SBSmoothedValue.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SBSmoothedValueTest, GlidesToItsTargetOverOneControlPeriod) {
    const qbtest::EngineTiming t;
    SBSmoothedValue value(t.info);
    value.current = 0.25;
    value.setTarget(0.75);
    value.controlTick();
    EXPECT_EQ(value.step, 0.5 * static_cast<double>(0.005f));
    for (int i = 0; i < 200; ++i) value.advance();
    // The float reciprocal of the period leaves it 1e-8 short; the next tick snaps it there.
    EXPECT_NEAR(value.current, 0.75, 2e-8);
    value.controlTick();
    EXPECT_EQ(value.current, 0.75);
    EXPECT_EQ(value.step, 0.0);
}

TEST(SBSmoothedValueTest, ASmallDistanceJumpsAtOnce) {
    const qbtest::EngineTiming t;
    struct Case {
        double distance;
        bool snaps;
    };
    // The snap limit is the float 1e-8, reached by a distance of 200 times it.
    for (const Case c : {Case{1e-9, true}, Case{1.9e-6, true}, Case{2.1e-6, false}, Case{-1.9e-6, true}}) {
        SBSmoothedValue value(t.info);
        value.current = 0.5;
        value.setTarget(0.5 + c.distance);
        value.controlTick();
        EXPECT_EQ(value.step == 0.0 && value.current == value.target, c.snaps) << c.distance;
    }
}

TEST(SBSmoothedValueTest, JumpLandsOnTheTarget) {
    const qbtest::EngineTiming t;
    SBSmoothedValue value(t.info);
    value.setTarget(0.3);
    value.controlTick();
    value.jump();
    EXPECT_EQ(value.current, 0.3);
    EXPECT_EQ(value.step, 0.0);
}
