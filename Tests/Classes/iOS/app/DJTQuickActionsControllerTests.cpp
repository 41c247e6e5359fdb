#include "Classes/iOS/app/DJTQuickActionsController.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/screens/DJTAutomixControllerDelegate.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Support/AlertViewRecorder.h"
#include "Support/AutomixRig.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The desktop entry's groups ("Desktop Entry", "Desktop Action X") with their keys.
std::map<std::string, std::map<std::string, std::string>> readDesktopEntry(const std::string& path)
{
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::ifstream file(path);
    std::string group;
    for (std::string line; std::getline(file, line);) {
        // The empty check has to come first, because front() on an empty string is undefined.
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            // Cuts off both brackets: "[Desktop Entry]" has 15 characters, so 13 are taken from
            // index 1, which gives "Desktop Entry".
            group = line.substr(1, line.size() - 2);
            continue;
        }
        // Splits at the first "=", so a value may contain more of them. A line without one is
        // ignored, and a repeated key keeps its last value.
        if (const auto equals = line.find('='); equals != std::string::npos)
            groups[group][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return groups;
}

TEST(DJTQuickActionsDesktopEntryTest, TheEntrysTwoActionsAreQuickActionsTheControllerHandles)
{
    const auto path = platform::Bundle::main().pathForExactResource("com.corvandine.quib", "desktop");
    ASSERT_TRUE(path);
    const auto entry = readDesktopEntry(*path);
    ASSERT_TRUE(entry.contains("Desktop Entry"));
    EXPECT_EQ(entry.at("Desktop Entry").at("Exec"), "quib %F");
    EXPECT_EQ(entry.at("Desktop Entry").at("Actions"), "DJTQuickActionLoadSong;DJTQuickActionAutomix;");

    const auto model = platform::make<DJModel>();
    model->init();
    const auto midiModel = platform::make<QBMidiModel>(*model);
    const qbtest::AutomixRig automix(*model);
    // Automix needs a song to start: with nothing queued, the action would be handled but automix
    // would stay off, and the last check would fail.
    automix.queue->addTrack(*qbtest::ListTestTrack::named("A"));
    const auto controller = platform::make<DJTQuickActionsController>(*model, *midiModel);
    for (const auto& [type, name] : std::map<std::string, std::string>{{DJTQuickActionsController::kLoadSong, "Load Song"},
                                                                      {DJTQuickActionsController::kAutomix, "Start Automix"}}) {
        const auto action = entry.find("Desktop Action " + type);
        ASSERT_NE(action, entry.end()) << type;
        EXPECT_EQ(action->second.at("Name"), name);
        // The program started with it keeps it for its first activation, or hands it over.
        EXPECT_EQ(action->second.at("Exec"), "quib --quick-action " + type);
        // The result only says that the type is known; it is also true when automix refuses to
        // start, as the tests below show.
        EXPECT_TRUE(controller->handleShortcutItem(type)) << type;
    }
    EXPECT_TRUE(model->automix());   // "Start Automix" did
}

class DJTQuickActionsControllerTest : public ::testing::Test {
protected:
    DJTQuickActionsControllerTest()
    {
        model->init();
        model->mixer()->setMasterCrossfade(0.0f);   // deck 1 is the active deck
        // A list the user picked (empty), so automix never reaches for the music library's songs.
        rig.automix->setPlaylistID(platform::Value(std::int64_t{7}));
        // The presenter is process-wide. The destructor resets it so that later alerts do not go
        // to this fixture's recorder.
        platform::AlertPresenter::installed() = alerts.get();
    }
    ~DJTQuickActionsControllerTest() override { platform::AlertPresenter::installed() = nullptr; }
    bool choose(const std::string& type) { return controller->handleShortcutItem(type); }

    // The model comes first because the MIDI model, the rig and the controller are all built on
    // it.
    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<qbtest::RecordingMidiModel> midi = platform::make<qbtest::RecordingMidiModel>(*model);
    qbtest::AutomixRig rig{*model};
    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
    platform::Ref<DJTAutomixControllerDelegate> automixAlerts = platform::make<DJTAutomixControllerDelegate>(*rig.automix);
    platform::Ref<DJTQuickActionsController> controller = platform::make<DJTQuickActionsController>(*model, *midi);
};

TEST_F(DJTQuickActionsControllerTest, StartAutomixWithoutSongsSaysSoAndLeavesAutomixOff)
{
    EXPECT_TRUE(choose(DJTQuickActionsController::kAutomix));
    EXPECT_FALSE(model->automix());
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0]->title(), platform::LocalizedStrings::main().localizedString("automixNoSongsInSelectedPlaylistTitle"));
}

TEST_F(DJTQuickActionsControllerTest, StartAutomixIsRefusedWhileAnExternalMixerMixes)
{
    // Songs are queued so that the refusal can only come from the mixer mode and not from an empty
    // list.
    rig.queueUp({"A", "B"});
    model->mixer()->setMode(1);
    EXPECT_TRUE(choose(DJTQuickActionsController::kAutomix));
    EXPECT_FALSE(model->automix());
    EXPECT_TRUE(rig.loader->loads.empty());
}

TEST_F(DJTQuickActionsControllerTest, AutomixStartsAndItsPauseStopsItAndThePlayingDeck)
{
    rig.queueUp({"A", "B"});
    EXPECT_TRUE(choose(DJTQuickActionsController::kAutomix));
    ASSERT_TRUE(model->automix());
    EXPECT_EQ(rig.trackOn(1), "A");
    EXPECT_TRUE(model->turntable1()->isPlaying());
    // The same action is a toggle: while automix runs it switches it off and stops the deck
    // through one play/pause command, which the recorder sees.
    EXPECT_TRUE(choose(DJTQuickActionsController::kAutomix));
    EXPECT_FALSE(model->automix());
    EXPECT_EQ(midi->pressed, (std::vector<std::string>{"application.playPause"}));
    EXPECT_FALSE(model->turntable1()->isPlaying());
}

TEST_F(DJTQuickActionsControllerTest, NextSongWithAutomixOffLoadsTheNextTrackOnTheActiveDeckAndStartsIt)
{
    rig.automix->setLoadingSource(1);   // the play queue
    rig.queueUp({"A", "B"});
    EXPECT_TRUE(choose(DJTQuickActionsController::kNextSong));
    // Each load is noted as deck and title, so "1:A" is song A on deck 1.
    EXPECT_EQ(rig.loader->loads, (std::vector<std::string>{"1:A"}));
    EXPECT_TRUE(model->turntable1()->isPlaying());
    EXPECT_TRUE(choose(DJTQuickActionsController::kNextSong));   // already playing: it plays on
    EXPECT_EQ(rig.loader->loads, (std::vector<std::string>{"1:A", "1:B"}));
    EXPECT_TRUE(model->turntable1()->isPlaying());
    EXPECT_FALSE(model->automix());
    EXPECT_TRUE(midi->pressed.empty());
}

TEST_F(DJTQuickActionsControllerTest, NextSongWhileAutomixRunsStartsTheTransitionToTheOtherDeck)
{
    rig.queueUp({"A", "B", "C"});
    ASSERT_TRUE(rig.automix->toggleAutomix());
    // Automix has already loaded songs at its start. This copy lets the last check show that the
    // action itself loads nothing and only sends the transition command.
    const std::vector<std::string> loadedByAutomix = rig.loader->loads;
    EXPECT_TRUE(choose(DJTQuickActionsController::kNextSong));
    EXPECT_EQ(midi->pressed, (std::vector<std::string>{"mixer.transitionActiveToInactive"}));
    EXPECT_EQ(rig.loader->loads, loadedByAutomix);
}

}  // namespace
