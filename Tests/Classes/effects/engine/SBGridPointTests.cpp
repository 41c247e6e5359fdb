/*
 * Checks how many whole frames lie between a beat position and the next point of a grid. The table
 * runs at 22050 frames per beat, and a second test fixes the grid lengths it relies on.
 */
#include "Classes/effects/engine/SBGridPoint.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct GridCase {
    double position;
    SBGrid grid;
    std::uint32_t frames;
};

class SBGridPointTest : public ::testing::TestWithParam<GridCase> {
protected:
    qbtest::EngineTiming engine;
    SBSystemInfo& timing = engine.info;  // 120 BPM, 22050 frames per beat
};

}  // namespace

TEST_P(SBGridPointTest, FramesToTheNextGridPoint) {
    const GridCase& c = GetParam();
    EXPECT_EQ(framesToNextGridPoint(timing, c.position, c.grid), c.frames);
}

// A position already on the grid gives 0, not a whole grid length. From 2.1 the next quarter is
// 2.25, so 0.15 * 22050 = 3307.5 is cut to 3307; from 0.5 to beat 4 it is 3.5 * 22050 = 77175. A
// position that is not a number gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SBGridPointTest,
    ::testing::Values(GridCase{2.0, SBGrid::beat, 0}, GridCase{2.25, SBGrid::beat, 16537},  // 16537.5 truncated
                      GridCase{2.25, SBGrid::quarterBeat, 0}, GridCase{2.5, SBGrid::beat, 11025},
                      GridCase{2.1, SBGrid::quarterBeat, 3307}, GridCase{1.0, SBGrid::halfBeat, 0},
                      GridCase{1.25, SBGrid::halfBeat, 5512}, GridCase{3.0, SBGrid::twoBeats, 22050},
                      GridCase{0.5, SBGrid::fourBeats, 77175}, GridCase{4.0, SBGrid::fourBeats, 0},
                      GridCase{NAN, SBGrid::beat, 0}));

TEST(SBGridTest, GridLengthsInBeats) {
    EXPECT_EQ(gridBeats(SBGrid::quarterBeat), 0.25);
    EXPECT_EQ(gridBeats(SBGrid::halfBeat), 0.5);
    EXPECT_EQ(gridBeats(SBGrid::beat), 1.0);
    EXPECT_EQ(gridBeats(SBGrid::twoBeats), 2.0);
    EXPECT_EQ(gridBeats(SBGrid::fourBeats), 4.0);
}
