/*
 * Checks how two status values, one held by the requester and one by the consumer, are compared
 * into a bit mask. Each row changes a default status and names the bits that must then differ.
 * Play, reverse and loop are compared as states, while jump, offset and unload are announced by
 * counters.
 */
#include "Classes/QBFilePlayer/PlaybackStatus.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct MaskCase {
    const char* name;
    std::function<void(PlaybackStatus&)> change;
    std::uint32_t mask;
};
class PlaybackStatusTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PlaybackStatusTest, EachRequestFieldHasItsOwnBit)
{
    const PlaybackStatus consumer;
    PlaybackStatus requester;
    GetParam().change(requester);
    EXPECT_EQ(PlaybackStatus::changeMask(requester, consumer), GetParam().mask);
    // Swapping the two sides must give the same mask: a bit says that the fields differ, not which
    // side is ahead.
    EXPECT_EQ(PlaybackStatus::changeMask(consumer, requester), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackStatusTest,
    ::testing::Values(MaskCase{"Nothing", [](PlaybackStatus&) {}, 0},
                      MaskCase{"Playing", [](PlaybackStatus& s) { s.mIsPlaying = true; }, 1},
                      MaskCase{"Reverse", [](PlaybackStatus& s) { s.mReverse = true; }, 2},
                      MaskCase{"Jump", [](PlaybackStatus& s) { ++s.mChangeStartFrameFlag; }, 4},
                      MaskCase{"Offset", [](PlaybackStatus& s) { ++s.mChangeOffsetFlag; }, 8},
                      MaskCase{"Unload", [](PlaybackStatus& s) { ++s.mUnloadFlag; }, 16},
                      MaskCase{"Looping", [](PlaybackStatus& s) { s.mLooping = true; }, 64},
                      // A target alone is no request: only its counter announces it.
                      MaskCase{"TargetsWithoutCounters",
                               [](PlaybackStatus& s) {
                                   // Both targets differ from the consumer's here, yet the mask
                                   // stays 0.
                                   s.mStartFrame = 44100;
                                   s.mOffset = -512;
                               },
                               0},
                      MaskCase{"PlayAndJump",
                               [](PlaybackStatus& s) {
                                   // Bits of separate requests add up: 1 for playing and 4 for the
                                   // jump give 5.
                                   s.mIsPlaying = true;
                                   ++s.mChangeStartFrameFlag;
                               },
                               5}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

}  // namespace
