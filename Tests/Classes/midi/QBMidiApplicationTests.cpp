/*
 * Drives the "application." key paths of the MIDI control model and checks what they change in the
 * decks, the view, the stored settings and the notifications. Tests send a control value with set,
 * press or release, or fire an action by name with triggerAction, and then read the result from
 * the model or the standard defaults. The fixture gives each test a rig of its own.
 */
#include "Classes/midi/QBMidiApplication.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/ModelView.h"
#include "Classes/model/ModelViewState.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

class ApplicationNodeTest : public ::testing::Test {
protected:
    ModelViewState& state() { return *rig.model->view()->state(); }
    // Reads the standard defaults directly, because that is where the delay and range actions
    // leave their results.
    double setting(const char* key) { return platform::Defaults::standard().doubleForKey(key); }

    qbtest::ControlModelRig rig;
};

TEST_F(ApplicationNodeTest, PlayPauseByTheCrossfaderStartsBothInTheMiddleAndOneSideAtAnEnd)
{
    rig.model->mixer()->setMasterCrossfade(0.5f);
    rig.midi->triggerAction("application.playPauseWithoutRamping");
    EXPECT_TRUE(rig.deck(1).isPlaying());
    EXPECT_TRUE(rig.deck(2).isPlaying());
    rig.midi->triggerAction("application.playPauseWithoutRamping");
    EXPECT_FALSE(rig.deck(1).isPlaying());
    EXPECT_FALSE(rig.deck(2).isPlaying());
    // Both decks are stopped at this point, so deck 1 standing still afterwards means that the
    // action did not start it.
    rig.model->mixer()->setMasterCrossfade(1.0f);
    rig.midi->triggerAction("application.playPauseWithoutRamping");
    EXPECT_FALSE(rig.deck(1).isPlaying());
    EXPECT_TRUE(rig.deck(2).isPlaying());
}

TEST_F(ApplicationNodeTest, DelaysRangesAndTheModifierTakeTheirValues)
{
    rig.setting("ZADevoridizStartDelay", 0.0);
    rig.setting("ZADevoridizStopDelay", 0.0);
    rig.set("application.startDelay", 63.5);
    // Half the travel gives far less than half the delay: 5 * 0.5^4 = 0.3125 fits both this value
    // and the full 5 seconds at 127. Small delays thus get most of the control's travel.
    EXPECT_DOUBLE_EQ(setting("ZADevoridizStartDelay"), 0.3125);
    rig.set("application.startStopDelay", 127.0);
    EXPECT_DOUBLE_EQ(setting("ZADevoridizStartDelay"), 5.0);
    EXPECT_DOUBLE_EQ(setting("ZADevoridizStopDelay"), 5.0);

    // The largest range wraps round to the smallest, and a stored value that is no step itself,
    // 0.3, moves to the next larger step, 0.5.
    for (const auto& [from, to] : std::vector<std::pair<double, double>>{{0.75, 0.08}, {0.08, 0.1}, {0.1, 0.25}, {0.3, 0.5}}) {
        rig.setting("DJTempoSliderRange", from);
        rig.midi->triggerAction("application.tempoSliderRangeNext");
        EXPECT_DOUBLE_EQ(setting("DJTempoSliderRange"), to) << from;
    }
    rig.set("application.modifier", 127.0);
    EXPECT_TRUE(rig.midi->modifier());
    // 64 is above the middle of the range and still counts as released.
    rig.set("application.modifier", 64.0);
    EXPECT_FALSE(rig.midi->modifier());
}

TEST_F(ApplicationNodeTest, ReleaseKeysActOnZeroAndToggleShowToolsValidatesOnlyAPress)
{
    const bool tools = state().showTools();
    // The press must leave the state alone; the toggle happens on the release.
    rig.press("application.toggleShowTools");
    EXPECT_EQ(state().showTools(), tools);
    rig.release("application.toggleShowTools");
    EXPECT_NE(state().showTools(), tools);
    EXPECT_TRUE(rig.midi->validateValueForKeyPath(127.0, "application.toggleShowTools"));
    EXPECT_FALSE(rig.midi->validateValueForKeyPath(64.0, "application.toggleShowTools"));

    const std::uint64_t mode = rig.model->view()->mode();
    rig.midi->triggerAction("application.viewModeNext");
    EXPECT_NE(rig.model->view()->mode(), mode);
    // Next and previous must undo each other, so the mode is compared with the one read at the
    // start.
    rig.midi->triggerAction("application.viewModePrev");
    EXPECT_EQ(rig.model->view()->mode(), mode);
}

TEST_F(ApplicationNodeTest, DeckSelectionIsPostedForItsModelAndNotForDecksThatDoNotExist)
{
    std::vector<std::int32_t> selected;
    // The observer is bound to this rig's control model, so a selection posted for another model
    // would not be collected.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiApplication::kTurntableSelectedChangeNotification, rig.midi.get(), [&](const platform::Notification& note) {
            if (auto* deck = note.userInfo.at("turntable").as<Turntable>()) selected.push_back(deck->turntableNumber());
        });
    rig.midi->triggerAction("application.turntable2Selected");
    rig.midi->triggerAction("application.turntable3Selected");
    // Setting the deck object under the key posts the same notification as the action does. Deck 3
    // is not in the rig, so the list goes from 2 straight to 1.
    rig.midi->application().setValueForKey(platform::Value(rig.model->turntable1()), platform::Key("turntableSelected"));
    EXPECT_EQ(selected, (std::vector<std::int32_t>{2, 1}));
}

TEST_F(ApplicationNodeTest, JogSeekModeReachesEveryDeckAndItsToggleFollowsDeckOne)
{
    rig.set("application.jogSeekMode", 127.0);
    EXPECT_TRUE(rig.deck(1).jogSeekMode());
    EXPECT_TRUE(rig.deck(2).jogSeekMode());
    // Puts the decks out of step. The toggle inverts deck 1's state and gives the result to both
    // decks, so they agree again after it.
    rig.deck(2).setJogSeekMode(false);
    rig.midi->triggerAction("application.jogSeekModeToggle");
    EXPECT_FALSE(rig.deck(1).jogSeekMode());
    rig.midi->triggerAction("application.jogSeekModeToggle");
    EXPECT_TRUE(rig.deck(1).jogSeekMode());
    EXPECT_TRUE(rig.deck(2).jogSeekMode());
}

TEST_F(ApplicationNodeTest, EscapeRunsTheProgramsDismissalOnAPressOnly)
{
    int dismissals = 0;
    QBMidiApplication::setEscapeAction([&] { ++dismissals; });
    rig.press("application.escape");
    rig.release("application.escape");
    // The action is static and outlives the test, while its lambda refers to a local counter, so
    // it has to be cleared before the test returns.
    QBMidiApplication::setEscapeAction({});
    rig.press("application.escape");   // without one nothing happens
    EXPECT_EQ(dismissals, 1);
}

}  // namespace
