/*
 * Checks that headphone cueing follows the crossfader while a setting is on: a deck faded out
 * completely is cued and an audible one is not. The fixture writes the setting to a temporary
 * store and creates the controller on a real model. Tests then move the crossfader or change the
 * setting, and read the cue choices back from the mixer. Both triggers reach the controller by
 * observation, as no test calls it to update.
 */
#include "Classes/model/DJAutoPrecueingController.h"

#include "Classes/core/Mixer.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

class DJAutoPrecueingControllerTest : public ::testing::Test {
protected:
    DJAutoPrecueingControllerTest()
    {
        model->init();
        mixer().setPreCueingPossible(true);   // pre-cue choices count only with a cue output
    }

    // The setting is written before the controller exists, so the controller starts out in that
    // state. Later writes to the same key test switching while it lives.
    platform::Ref<DJAutoPrecueingController> make(bool enabled)
    {
        defaults->setBoolForKey(enabled, DJAutoPrecueingController::kEnabledSetting);
        return platform::make<DJAutoPrecueingController>(*model, *defaults);
    }
    Mixer& mixer() { return *model->mixer(); }
    std::pair<bool, bool> cued() { return {mixer().isPrecueingOnChannel(1), mixer().isPrecueingOnChannel(2)}; }

    qbtest::TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    platform::Ref<DJModel> model = platform::make<DJModel>();
};

// One row of the table. The pairs hold the cue choices of decks 1 and 2, in that order, and
// assignment1 is the crossfader side of deck 1 alone: 0 for neither, 1 or 2 for a side.
struct CrossfadeCase {
    const char* name;
    float crossfade;
    std::int32_t assignment1;
    std::pair<bool, bool> before;
    std::pair<bool, bool> after;
};
class DJAutoPrecueingCrossfadeTest : public DJAutoPrecueingControllerTest,
                                     public ::testing::WithParamInterface<CrossfadeCase> {};

TEST_P(DJAutoPrecueingCrossfadeTest, CuesTheDeckTheCrossfaderFadedOut)
{
    const CrossfadeCase& c = GetParam();
    // In the middle neither deck is faded out, so creating the controller changes no choice. The
    // assignment and starting choices are set after that, and the final crossfader move is the
    // trigger under test.
    mixer().setMasterCrossfade(0.5f);
    const auto controller = make(true);
    mixer().setCrossfadeAssignment(c.assignment1, 1);
    mixer().setIsPrecueing(c.before.first, 1);
    mixer().setIsPrecueing(c.before.second, 2);
    mixer().setMasterCrossfade(c.crossfade);
    EXPECT_EQ(cued(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DJAutoPrecueingCrossfadeTest,
    ::testing::Values(CrossfadeCase{"FullyToDeckTwo", 1.0f, 1, {false, true}, {true, false}},
                      CrossfadeCase{"FullyToDeckOne", 0.0f, 1, {true, false}, {false, true}},
                      CrossfadeCase{"AlmostAtTheEnd", 0.98f, 1, {false, true}, {false, true}},
                      CrossfadeCase{"DeckOnNeitherSideKeepsItsChoice", 1.0f, 0, {true, true}, {true, false}},
                      CrossfadeCase{"DeckOnTheOtherSide", 1.0f, 2, {true, true}, {false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DJAutoPrecueingControllerTest, SwitchingOnSetsThePreCueCrossfadeOppositeTheCrossfader)
{
    mixer().setMasterCrossfade(0.0f);
    const auto controller = make(false);
    EXPECT_FALSE(controller->isEnabled());
    // Switching on acts at once, without a crossfader move: 0.0 gives a pre-cue crossfade of 1.0
    // and cues the silent deck 2.
    defaults->setBoolForKey(true, DJAutoPrecueingController::kEnabledSetting);
    EXPECT_TRUE(controller->isEnabled());
    EXPECT_FLOAT_EQ(mixer().preCueCrossfade(), 1.0f);
    EXPECT_TRUE(mixer().isPrecueingOnChannel(2));
}

TEST_F(DJAutoPrecueingControllerTest, SwitchingOnInTheMiddleChangesNoChoice)
{
    mixer().setMasterCrossfade(0.5f);
    mixer().setIsPrecueing(true, 1);
    mixer().setIsPrecueing(false, 2);
    const auto controller = make(true);
    EXPECT_FLOAT_EQ(mixer().preCueCrossfade(), 0.5f);
    EXPECT_EQ(cued(), std::make_pair(true, false));
}

TEST_F(DJAutoPrecueingControllerTest, SwitchingOffLeavesTheChoicesAndStopsFollowing)
{
    mixer().setMasterCrossfade(0.5f);
    const auto controller = make(true);
    mixer().setMasterCrossfade(1.0f);
    defaults->setBoolForKey(false, DJAutoPrecueingController::kEnabledSetting);
    EXPECT_FALSE(controller->isEnabled());
    EXPECT_EQ(cued(), std::make_pair(true, false));
    // While enabled, this move would have cued deck 2 instead. The choice made at 1.0 has to
    // survive both the switching off and the move.
    mixer().setMasterCrossfade(0.0f);
    EXPECT_EQ(cued(), std::make_pair(true, false));
}

}  // namespace
