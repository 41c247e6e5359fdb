/*
 * Sends remote transport commands through a command center and checks both the returned status and
 * what happens to the decks. The fixture joins a real model, a recording control model and an
 * automix rig, then creates the controller that answers the center. Tests put decks into a loaded
 * or playing state by hand, send a command and read the decks, the rig's list of loads or the
 * recorded presses. A next command takes one of two routes: a load on the active deck, or a
 * pressed transition control while automix runs.
 */
#include "Classes/midi/QBRemoteCommandController.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Support/AutomixRig.h"

#include "Platform/Media/RemoteCommandCenter.h"

#include <gtest/gtest.h>

namespace {

using platform::RemoteCommand;
using Status = platform::RemoteCommandStatus;

class QBRemoteCommandControllerTest : public ::testing::Test {
protected:
    QBRemoteCommandControllerTest()
    {
        // The recording model and the automix rig are member initializers, so they already hold
        // the model before init runs. The controller is created last, once the model is
        // initialized and the crossfade is fixed.
        model->init();
        model->mixer()->setMasterCrossfade(0.0f);   // deck 1 stays the active deck whatever plays
        controller = platform::make<QBRemoteCommandController>(*model, *midi, center);
    }
    Turntable& deck(int number) { return *model->turntableNumber(number); }
    // Makes a deck count as loaded without any audio file: the song only gets a duration and the
    // flag for a successful load. Position checks measure against this duration.
    void load(int number, float duration = 100.0f)
    {
        deck(number).song()->setDuration(duration);
        deck(number).song()->setLoadingSuccess(true);
    }
    // Goes through the center as a real command would, so the returned status is the controller's
    // own answer. The position matters only to changePlaybackPosition.
    Status send(RemoteCommand command, double position = 0.0)
    {
        platform::RemoteCommandEvent event;
        event.command = command;
        event.positionTime = position;
        return center.send(event);
    }

    platform::Ref<DJModel> model = platform::make<DJModel>();
    platform::Ref<qbtest::RecordingMidiModel> midi = platform::make<qbtest::RecordingMidiModel>(*model);
    qbtest::AutomixRig automix{*model};
    platform::RemoteCommandCenter center;
    platform::Ref<QBRemoteCommandController> controller;
};

TEST_F(QBRemoteCommandControllerTest, PauseIsRefusedWithNothingPlayingAndStopsEveryDeck)
{
    load(1);
    load(2);
    EXPECT_EQ(send(RemoteCommand::pause), Status::noActionableNowPlayingItem);
    // Availability follows the decks as well as the answer does: false while both are idle, true
    // once they play.
    EXPECT_FALSE(center.isAvailable(RemoteCommand::pause));
    deck(1).setIsPlaying(true);
    deck(2).setIsPlaying(true);
    EXPECT_TRUE(center.isAvailable(RemoteCommand::pause));
    EXPECT_EQ(send(RemoteCommand::pause), Status::success);
    EXPECT_FALSE(deck(1).isPlaying());
    EXPECT_FALSE(deck(2).isPlaying());
}

TEST_F(QBRemoteCommandControllerTest, PlayIsRefusedWithoutATrackOrWhileADeckPlays)
{
    EXPECT_EQ(send(RemoteCommand::play), Status::noActionableNowPlayingItem);
    EXPECT_EQ(send(RemoteCommand::togglePlayPause), Status::noActionableNowPlayingItem);
    load(1);
    load(2);
    const auto inactive = model->inactiveTurntable();
    // With the crossfade at 0 this is deck 2. The active deck is loaded and idle, yet play is
    // still refused, because one playing deck anywhere is enough.
    inactive->setIsPlaying(true);
    EXPECT_EQ(send(RemoteCommand::play), Status::noActionableNowPlayingItem);
    EXPECT_FALSE(model->activeTurntable()->isPlaying());
    inactive->setIsPlaying(false);
    EXPECT_EQ(send(RemoteCommand::play), Status::success);
    EXPECT_TRUE(model->activeTurntable()->isPlaying());
    // The active deck plays by now, so the same toggle that was refused without a track stops it.
    EXPECT_EQ(send(RemoteCommand::togglePlayPause), Status::success);
    EXPECT_FALSE(model->activeTurntable()->isPlaying());
}

TEST_F(QBRemoteCommandControllerTest, PositionsAreCheckedAgainstTheSong)
{
    EXPECT_EQ(send(RemoteCommand::changePlaybackPosition, 3.0), Status::noActionableNowPlayingItem);
    load(1, 100.0f);
    const auto active = model->activeTurntable();
    // A negative position is accepted and clamped to the start, so -4 becomes 0.
    EXPECT_EQ(send(RemoteCommand::changePlaybackPosition, -4.0), Status::success);
    EXPECT_FLOAT_EQ(active->startPosition(), 0.0f);
    EXPECT_EQ(send(RemoteCommand::changePlaybackPosition, 55.5), Status::success);
    EXPECT_FLOAT_EQ(active->startPosition(), 55.5f);
    // The end itself is out of range: 100 equals the duration, so the command is refused and the
    // start position stays at 55.5.
    EXPECT_EQ(send(RemoteCommand::changePlaybackPosition, 100.0), Status::noActionableNowPlayingItem);
    EXPECT_FLOAT_EQ(active->startPosition(), 55.5f);
}

TEST_F(QBRemoteCommandControllerTest, PreviousGoesBackToTheStartAndNextIsNeverRefused)
{
    EXPECT_EQ(send(RemoteCommand::nextTrack), Status::success);   // also with nothing loaded
    load(1);
    // Moved off zero first, so that the 0 read afterwards can only come from the previous command.
    model->activeTurntable()->setStartPosition(20.0f);
    EXPECT_EQ(send(RemoteCommand::previousTrack), Status::success);
    EXPECT_FLOAT_EQ(model->activeTurntable()->startPosition(), 0.0f);
    EXPECT_EQ(send(RemoteCommand::seekForward), Status::noActionableNowPlayingItem);   // hold-to-seek stays inside
}

TEST_F(QBRemoteCommandControllerTest, NextWithAutomixOffLoadsTheNextTrackOfAutomixsListOnTheActiveDeck)
{
    automix.automix->setTracks({platform::Value(platform::make<qbtest::ListTestMediaObject>("X")),
                                platform::Value(platform::make<qbtest::ListTestMediaObject>("Y"))});
    EXPECT_EQ(send(RemoteCommand::nextTrack), Status::success);
    EXPECT_EQ(send(RemoteCommand::nextTrack), Status::success);
    // Switching the source takes effect on the next command: after X and Y from the list, the
    // third load is Q from the queue.
    automix.automix->setLoadingSource(1);   // the play queue
    automix.queueUp({"Q"});
    EXPECT_EQ(send(RemoteCommand::nextTrack), Status::success);
    // Each entry is the deck number and the title, so all three loads went to deck 1. The checks
    // below show that loading neither starts the deck nor presses a control.
    EXPECT_EQ(automix.loader->loads, (std::vector<std::string>{"1:X", "1:Y", "1:Q"}));
    EXPECT_FALSE(deck(1).isPlaying());
    EXPECT_TRUE(midi->pressed.empty());
}

TEST_F(QBRemoteCommandControllerTest, NextWhileAutomixRunsStartsTheTransitionToTheOtherDeck)
{
    automix.queueUp({"A", "B", "C"});
    // Must succeed for the rest to mean anything, since a next command with automix off loads a
    // track instead.
    ASSERT_TRUE(automix.automix->toggleAutomix());
    // Kept for comparison, because starting automix may load tracks itself. An equal list
    // afterwards proves that the next command added no load and only pressed the transition.
    const std::vector<std::string> loadedByAutomix = automix.loader->loads;
    EXPECT_EQ(send(RemoteCommand::nextTrack), Status::success);
    EXPECT_EQ(midi->pressed, (std::vector<std::string>{"mixer.transitionActiveToInactive"}));
    EXPECT_EQ(automix.loader->loads, loadedByAutomix);
}

}  // namespace
