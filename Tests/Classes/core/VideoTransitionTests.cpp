/*
 * Checks how a video transition steps forward and backward through its types, whose list order is
 * not the numeric one. A table gives the expected neighbours of a type, and a separate test
 * observes the type to see that a step and a key-value write are both announced.
 */
#include "Classes/core/VideoTransition.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

struct StepCase {
    std::int32_t from;
    std::int32_t next;
    std::int32_t previous;
};
class VideoTransitionStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(VideoTransitionStepTest, StepsThroughTheTypesInTheirOrder)
{
    const StepCase& c = GetParam();
    const auto transition = platform::make<VideoTransition>();
    transition->setType(c.from);
    transition->nextType();
    EXPECT_EQ(transition->type(), c.next);
    // Set again because nextType has moved the type: from 3 it went to 5, and stepping back from 5
    // would not give the expected 7.
    transition->setType(c.from);
    transition->prevType();
    EXPECT_EQ(transition->type(), c.previous);
}

// Together the rows fix both ends of the list: it begins 0, 7, 3, 5 and ends 6, 2.
INSTANTIATE_TEST_SUITE_P(Table, VideoTransitionStepTest,
                         ::testing::Values(StepCase{0, 7, 2},     // first: backward wraps to the last
                                           StepCase{3, 5, 7},     // inside the list
                                           StepCase{2, 0, 6},     // last: forward wraps to the first
                                           StepCase{1, 0, 0},     // not in the list: both go to the first
                                           StepCase{-4, 0, 0}));

TEST(VideoTransitionTest, StartsAtTypeZeroAndAnnouncesSteps)
{
    const auto transition = platform::make<VideoTransition>();
    EXPECT_EQ(transition->type(), 0);
    // Declared before the observation and so destroyed after it, which keeps the vector alive for
    // as long as the callback can run.
    std::vector<std::int32_t> seen;
    const platform::Observation observation =
        transition->observe(VideoTransition::kType.name(), platform::Observe::newValue,
                            [&](const platform::Change& change) { seen.push_back(change.newValue.toInt()); });
    transition->nextType();
    transition->setValueForKey(platform::Value(5), VideoTransition::kType);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{7, 5}));
}

}  // namespace
