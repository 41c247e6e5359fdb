// The deck node's performance keys: bounce loops, the slicer and the slice tool, the beat grid,
// the reverse effects, effect slots and instant effects, sample recording, jog seek, slip, the
// tools and views, and the node's temporary values and undo titles.
#include "Classes/midi/QBMidiTurntable.h"

#include "Classes/core/Effect.h"
#include "Classes/core/Recorder.h"
#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableBPMTapper.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/decks/TurntableViewState.h"
#include "Classes/effects/FX.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

using qbtest::ControlModelRig;

// Deck 1 at 120 beats a minute: a beat every half second from the song's start, bars of four
// from the first beat.
class PerformanceKeyTest : public ::testing::Test {
protected:
    // 400 beats from 0 s at 0.5 s apart end at 199.5 s, so the positions used by these tests have
    // beats around them.
    PerformanceKeyTest() { qbtest::giveBeats(song(), qbtest::evenBeats(0.0, 0.5, 400), 120.0); }
    Turntable& deck() { return rig.deck(1); }
    Song& song() { return *deck().song(); }
    QBMidiTurntable& node() { return *rig.midi->midiTurntableNumber(1); }
    TurntableViewState& state() { return *deck().view()->state(); }
    float filter() { return deck().effect("filter")->currentValue(); }

    ControlModelRig rig;
};

TEST_F(PerformanceKeyTest, ABounceLoopHeldOnAPausedDeckPlaysFromTheSnapPositionAndGoesBackThereAtRelease)
{
    rig.setPosition(1, 20.05f);   // within reach of the beat at 20 s
    // The start snaps from 20.05 to the beat at 20 s, and two beats at 0.5 s each put the end at
    // 21 s.
    rig.press("turntable1.bounceLoop2BeatInterval");
    EXPECT_TRUE(deck().isPlaying());
    EXPECT_TRUE(deck().looping());
    EXPECT_FLOAT_EQ(song().loopStart(), 20.0f);
    EXPECT_FLOAT_EQ(song().loopEnd(), 21.0f);
    rig.setPosition(1, 20.7f);
    // The release undoes both things the press did: the loop ends and the deck, paused before,
    // stops. It returns to 20 s, the snapped start, not to 20.05 or 20.7.
    rig.release("turntable1.bounceLoop2BeatInterval");
    EXPECT_FALSE(deck().looping());
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_FLOAT_EQ(deck().startPosition(), 20.0f);

    // Play pressed during the bounce keeps the deck playing at the release.
    rig.setPosition(1, 30.0f);
    rig.press("turntable1.bounceLoop1BeatInterval");
    rig.midi->triggerAction("turntable1.playPause");
    rig.release("turntable1.bounceLoop1BeatInterval");
    EXPECT_TRUE(deck().isPlaying());
}

TEST_F(PerformanceKeyTest, TheBouncePadsRotaryPicksALoopLengthOnlyWhileThePadIsHeld)
{
    // Turning the rotary up shortens the loop, halving it from one row to the next after the first
    // two. 25.4 is a fifth of 127 and still gives one beat, which pins the edge of the first step.
    const std::vector<std::pair<double, float>> cases{{0.0, 1.0f},    {25.4, 1.0f},  {40.0, 0.5f},
                                                      {70.0, 0.25f},  {100.0, 0.125f}, {127.0, 0.0625f}};
    deck().setIsPlaying(true);
    rig.setPosition(1, 10.0f);
    rig.set("turntable1.bounceLoopRotary", 40.0);
    EXPECT_FALSE(deck().looping());   // the pad is not held
    rig.press("turntable1.bounceLoopEnabled");
    // The pad itself brings slip mode, before the rotary moves again, and its release takes away
    // both the slip and the loop.
    EXPECT_TRUE(deck().slipMode());
    for (const auto& [value, beats] : cases) {
        rig.set("turntable1.bounceLoopRotary", value);
        EXPECT_TRUE(deck().looping()) << value;
        EXPECT_FLOAT_EQ(deck().autoLoopBeatInterval(), beats) << value;
    }
    rig.release("turntable1.bounceLoopEnabled");
    EXPECT_FALSE(deck().looping());
    EXPECT_FALSE(deck().slipMode());
}

TEST_F(PerformanceKeyTest, SlicerPadsJumpWithinTheirBlockAndLoopHalfABeatInSlicerLoopMode)
{
    struct Case {
        const char* key;
        float position;
        float expected;
    };
    // Blocks of 8 beats start at 0, 4, 8 s; blocks of 4 at 0, 2, 4 s.
    const std::vector<Case> cases{{"turntable1.slicer8Slice3", 4.6f, 5.0f}, {"turntable1.slicer8Slice1", 7.9f, 4.0f},
                                  {"turntable1.slicer8Slice8", 4.0f, 7.5f}, {"turntable1.slicer4Slice2", 6.2f, 6.5f},
                                  {"turntable1.slicer4Slice4", 0.1f, 1.5f}};
    deck().setIsPlaying(true);
    // The target is the block's start plus (slice - 1) x 0.5 s. Slice 3 at 4.6 s lies in the
    // 8-beat block from 4 s, so it gives 4 + 2 x 0.5 = 5 s; slice 2 at 6.2 s lies in the 4-beat
    // block from 6 s and gives 6.5 s. A target may lie behind the position, as with 7.9 to 4 s.
    for (const Case& each : cases) {
        rig.setPosition(1, each.position);
        rig.press(each.key);
        EXPECT_FLOAT_EQ(deck().startPosition(), each.expected) << each.key;
        rig.release(each.key);
        EXPECT_TRUE(deck().isPlaying()) << each.key;
    }
    rig.midi->triggerAction("turntable1.slicerLoopModeToggle");
    EXPECT_TRUE(deck().slicerLoopMode());
    rig.setPosition(1, 4.6f);
    rig.press("turntable1.slicer8Slice3");
    EXPECT_TRUE(deck().looping());
    EXPECT_FLOAT_EQ(song().loopStart(), 5.0f);
    // Half a beat is 0.25 s, so the loop runs from the slice's start at 5 s to 5.25 s.
    EXPECT_FLOAT_EQ(song().loopEnd(), 5.25f);
    EXPECT_TRUE(deck().slipMode());
    rig.release("turntable1.slicer8Slice3");
    EXPECT_FALSE(deck().looping());
    EXPECT_FALSE(deck().slipMode());
}

// Position 2.2 s lies in the 4-beat block from 2 to 4 s, so slice 1 is at 2 s and slice 3 at 3 s.
// Releasing the first pad while the second is held must not stop the deck; the last release stops
// it and leaves it at the slice pressed last, 3 s.
TEST_F(PerformanceKeyTest, ASlicerPadFromPauseOnlyStopsWhenTheLastHeldPadIsReleased)
{
    rig.setPosition(1, 2.2f);
    rig.press("turntable1.slicer4Slice1");
    EXPECT_TRUE(deck().isPlaying());
    rig.press("turntable1.slicer4Slice3");
    EXPECT_FLOAT_EQ(deck().startPosition(), 3.0f);
    rig.release("turntable1.slicer4Slice1");
    EXPECT_TRUE(deck().isPlaying());
    rig.release("turntable1.slicer4Slice3");
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_FLOAT_EQ(deck().startPosition(), 3.0f);
}

TEST_F(PerformanceKeyTest, TheSliceToolHidesTheLoopAndHoldsThePitchUntilItsLastKeyGoes)
{
    rig.setPosition(1, 10.0f);
    rig.press("turntable1.slice05BeatInterval");
    EXPECT_TRUE(song().nonTransparentLoopingMode());
    EXPECT_TRUE(deck().scratchingMode());
    EXPECT_TRUE(deck().looping());
    EXPECT_FLOAT_EQ(song().loopEnd() - song().loopStart(), 0.25f);
    rig.press("turntable1.reverseHold");   // shares the hold on the pitch
    // The slice key gives back its loop display here, but scratching mode stays on for the reverse
    // key that is still down.
    rig.release("turntable1.slice05BeatInterval");
    EXPECT_FALSE(song().nonTransparentLoopingMode());
    EXPECT_TRUE(deck().scratchingMode());
    rig.release("turntable1.reverseHold");
    EXPECT_FALSE(deck().scratchingMode());
    rig.release("turntable1.slice025BeatInterval");   // a release without its press changes nothing
    EXPECT_FALSE(song().nonTransparentLoopingMode());
}

TEST_F(PerformanceKeyTest, ReverseHoldAndSlowMotionHeldTogetherEndTheConsistentPitchAtTheSecondRelease)
{
    deck().setIsPlaying(true);
    // A tempo of 1 makes the speeds easy to follow: slowmo gives 0.5, adding the reverse hold
    // gives -0.5, and letting go of slowmo gives -1.
    deck().effect("tempo")->setCurrentValue(1.0f);
    rig.press("turntable1.slowmo");
    EXPECT_TRUE(deck().preservesPitch());
    EXPECT_FLOAT_EQ(deck().temporarySpeed(), 0.5f);
    rig.press("turntable1.reverseHold");
    EXPECT_FLOAT_EQ(deck().temporarySpeed(), -0.5f);
    rig.release("turntable1.slowmo");   // the master speed with the reversed sign
    EXPECT_TRUE(deck().scratchingMode());
    EXPECT_FLOAT_EQ(deck().temporarySpeed(), -1.0f);
    EXPECT_FALSE(deck().preservesPitch());
    rig.release("turntable1.reverseHold");
    EXPECT_FALSE(deck().scratchingMode());
    // Key lock is switched on by hand after both keys are up, so a stray release that ended the
    // consistent pitch again would show.
    deck().setPreservesPitch(true);
    rig.release("turntable1.slowmo");   // a release without its press leaves the key lock on
    EXPECT_TRUE(deck().preservesPitch());
}

TEST_F(PerformanceKeyTest, CensorPlaysBackwardsWhileHeldAndTheConsideringKeyPicksByThePlayState)
{
    // With deck slip off at the start, the slip mode seen during the press comes from the censor
    // key.
    deck().setDeckSlip(false);
    deck().setIsPlaying(true);
    rig.press("turntable1.censor");
    EXPECT_TRUE(deck().reverse());
    EXPECT_TRUE(deck().slipMode());
    rig.release("turntable1.censor");
    EXPECT_FALSE(deck().reverse());
    EXPECT_FALSE(deck().slipMode());
    rig.release("turntable1.censor");   // a second release flips nothing
    EXPECT_FALSE(deck().reverse());

    deck().setIsPlaying(false);
    // On the paused deck this key leaves reverse() false and works through a negative temporary
    // speed, which is why the release is checked on scratching mode.
    rig.press("turntable1.reverseCensorConsideringPlaystate");
    EXPECT_FALSE(deck().reverse());
    EXPECT_LT(deck().temporarySpeed(), 0.0f);   // paused: the reverse hold
    rig.release("turntable1.reverseCensorConsideringPlaystate");
    EXPECT_FALSE(deck().scratchingMode());
}

TEST_F(PerformanceKeyTest, BeatGridKeysActOnTheirValuesAndAHeldShiftRepeats)
{
    rig.press("turntable1.beatShiftRight");
    EXPECT_EQ(song().nrOfBeatShift(), 1);
    // The press shifts once; 0.55 s is long enough for one repeat, which makes 2. The further 0.5
    // s after the release show that the repetition has ended.
    rig.advance(0.55);
    EXPECT_EQ(song().nrOfBeatShift(), 2);
    rig.release("turntable1.beatShiftRight");
    rig.advance(0.5);
    EXPECT_EQ(song().nrOfBeatShift(), 2);

    deck().turntableBPMTapper()->setCanApplyTaps(true);
    rig.press("turntable1.applyBpmTap");
    EXPECT_TRUE(deck().turntableBPMTapper()->canApplyTaps());   // acts on the release only
    rig.release("turntable1.applyBpmTap");
    EXPECT_FALSE(deck().turntableBPMTapper()->canApplyTaps());

    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    rig.set("turntable1.pitchWetDry", 64.0);
    EXPECT_EQ(log.count("obsoslete"), 1u);
}

TEST_F(PerformanceKeyTest, EffectSlotKeysStepToggleAndHoldTheirSlot)
{
    FX& slot = *deck().fx2();
    slot.setType("BCDelay");
    // A second FX is stepped by hand to find the expected type, so the test doesn't depend on the
    // order of the effect list. The rotary value is a signed step count: -3 equals three
    // prevType() calls.
    FX expected;
    expected.setType("BCDelay");
    for (int i = 0; i < 3; ++i) expected.prevType();
    rig.set("turntable1.fx2SelectRotary", -3.0);
    EXPECT_EQ(slot.type(), expected.type());
    rig.midi->triggerAction("turntable1.fx2SelectNext");
    expected.nextType();
    EXPECT_EQ(slot.type(), expected.type());

    FX& pad = *deck().fx1();
    // 0.3 is the value to give back: the press raises wet/dry to 1, the first release restores
    // 0.3, and a second release must not touch it.
    pad.setWetDryValue(0.3f);
    rig.press("turntable1.fx1EnabledPad");
    EXPECT_TRUE(pad.enabled());
    EXPECT_FLOAT_EQ(pad.wetDryValue(), 1.0f);
    rig.release("turntable1.fx1EnabledPad");
    EXPECT_FALSE(pad.enabled());
    EXPECT_FLOAT_EQ(pad.wetDryValue(), 0.3f);
    rig.release("turntable1.fx1EnabledPad");   // no press to give back
    EXPECT_FLOAT_EQ(pad.wetDryValue(), 0.3f);

    rig.set("turntable1.fx1ParameterValue", 63.5);
    EXPECT_FLOAT_EQ(pad.parameterValue(), 0.5f);
    rig.midi->triggerAction("turntable1.fx1ParameterDefaultValue");
    EXPECT_FLOAT_EQ(pad.parameterValue(), 0.0f);   // a disabled slot goes to 0
    rig.midi->triggerAction("turntable1.fxActive");
    EXPECT_TRUE(pad.enabled());
    rig.midi->triggerAction("turntable1.fx3Enabled");
    rig.advance(0.1);
    // With slots on, fxActive turns them off, and here it takes slots 1 and 3 together; with none
    // on, as above, it turned slot 1 on.
    rig.midi->triggerAction("turntable1.fxActive");
    EXPECT_FALSE(pad.enabled());
    EXPECT_FALSE(deck().fx3()->enabled());
}

TEST_F(PerformanceKeyTest, InstantEffectsSetTheirTypeWhileHeld)
{
    struct Case {
        const char* key;
        const char* type;
        float parameter;
        float wetDry;
    };
    const std::vector<Case> cases{{"turntable1.fxBounceFlanger", "BCFlanger", 0.0f, 1.0f},
                                  {"turntable1.fxBounceBitCrusher", "SVSampleRateReducer", 0.75f, 1.0f},
                                  {"turntable1.fxBounceGate", "SVTempoGate", 0.6f, 1.0f},
                                  {"turntable1.fxBounceEcho", "BCDelay", 0.5f, 0.65f}};
    // The four keys share one effect, so each press has to replace the type, parameter and wet/dry
    // left by the key before it.
    FX& instant = *deck().instantFX();
    for (const Case& each : cases) {
        rig.press(each.key);
        rig.advance(0.01);
        EXPECT_EQ(instant.type(), each.type) << each.key;
        EXPECT_FLOAT_EQ(instant.parameterValue(), each.parameter) << each.key;
        EXPECT_FLOAT_EQ(instant.wetDryValue(), each.wetDry) << each.key;
        EXPECT_TRUE(instant.enabled()) << each.key;
        rig.release(each.key);
        rig.advance(0.6);   // past the echo's one-beat tail
        EXPECT_FALSE(instant.enabled()) << each.key;
    }
}

TEST_F(PerformanceKeyTest, AReleasedEchoSoundsOneBeatAndAPressWithinItKeepsItOn)
{
    FX& instant = *deck().instantFX();
    rig.press("turntable1.fxBounceEcho");
    rig.release("turntable1.fxBounceEcho");
    rig.advance(0.45);
    EXPECT_TRUE(instant.enabled());
    rig.press("turntable1.fxBounceEcho");
    // 0.45 + 0.3 = 0.75 s after the first release is past the 0.5 s beat, so the tail's switch-off
    // would have shown by now if the second press had not prevented it.
    rig.advance(0.3);
    EXPECT_TRUE(instant.enabled());
    rig.release("turntable1.fxBounceEcho");
    rig.advance(0.55);
    EXPECT_FALSE(instant.enabled());
}

TEST_F(PerformanceKeyTest, AFilterSweepClimbsWhileHeldAndReturnsToTheMiddle)
{
    Effect& knob = *deck().effect("filter");
    knob.setCurrentValue(0.5f);
    rig.press("turntable1.fxBounceHighPass");
    // 16 ticks of 0.01 each take the filter from 0.5 to 0.66; the tolerance of 0.011 allows for
    // one tick more or less.
    rig.advance(0.2);   // 16 ticks of 12.5 ms
    EXPECT_NEAR(filter(), 0.66f, 0.011f);
    rig.release("turntable1.fxBounceHighPass");
    rig.advance(0.05);   // 5 ticks of 10 ms back
    EXPECT_NEAR(filter(), 0.61f, 0.011f);
    rig.advance(1.0);
    EXPECT_FLOAT_EQ(filter(), 0.5f);
    rig.press("turntable1.fxBounceLowPass");
    // From 0.5 to 0 are 50 steps of 0.01, or 0.625 s at the same pace of 12.5 ms, so one second is
    // enough to reach the bound.
    rig.advance(1.0);
    EXPECT_FLOAT_EQ(filter(), 0.0f);   // ends at the bound exactly
    rig.midi->triggerAction("turntable1.fxLowPassOnOff");   // press only: the deck's low pass decides the way
    rig.advance(1.0);
    EXPECT_TRUE(filter() == 0.0f || filter() == 0.5f);
}

TEST_F(PerformanceKeyTest, RecordSampleOnAPausedDeckStartsItAndStopsItAtTheRelease)
{
    Recorder& recorder = *deck().recorder();
    rig.setPosition(1, 12.0f);
    rig.press("turntable1.recordSample");
    EXPECT_TRUE(deck().isPlaying());
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_FLOAT_EQ(recorder.recordingStartTime(), 12.0f);
    EXPECT_NE(recorder.destinationPath().find("Sample"), std::string::npos);
    EXPECT_TRUE(recorder.destinationPath().ends_with(".aif"));
    rig.release("turntable1.recordSample");
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(deck().isPlaying());
}

TEST(QBMidiTurntableJogSeekTest, ASeekingJogSkipsWholeBeatsEveryTwentiethAndStopsWithoutMovement)
{
    ControlModelRig rig(false);   // a controller's model: it honours the deck's seek flag
    qbtest::giveBeats(*rig.deck(1).song(), qbtest::evenBeats(0.0, 0.5, 400), 120.0);
    QBMidiTurntable& node = *rig.midi->midiTurntableNumber(1);
    rig.set("turntable1.jogSeekMode", 127.0);
    EXPECT_TRUE(rig.deck(1).jogSeekMode());
    double time = 1.0;
    // Sends a jog movement straight to the node. The stamps are kept by hand, apart from the rig's
    // clock, and have to grow from one event to the next, since an event with the same stamp is
    // dropped.
    const auto move = [&](double ticks, double stamp) {
        QBScratchingEvent event = QBScratchingEvent::event();
        event.timeStamp = stamp;
        event.midiValue = ticks;
        node.setScratchingMove(event);
    };
    move(2.0, time);
    rig.advance(0.05);   // the first tick only counts
    EXPECT_FLOAT_EQ(rig.deck(1).positionOffset(), 0.0f);
    move(2.0, time += 0.01);
    move(5.0, time);   // the same time stamp: dropped
    rig.advance(0.05);
    EXPECT_FLOAT_EQ(rig.deck(1).positionOffset(), 1.0f);   // 2 x 0.0125 x 100 = 2.5: two beats
    rig.advance(0.05);   // no movement: the seek ends
    rig.advance(0.2);
    EXPECT_FLOAT_EQ(rig.deck(1).positionOffset(), 1.0f);

    rig.setPosition(1, 0.2f);
    // Eight ticks back are -8 x 0.0125 x 100 = -10 beats, or 5 s, far more than the 0.2 s
    // available, so the position is held at 0. The movement is sent twice because the earlier seek
    // has ended and the first tick of a new one only counts.
    move(-8.0, time += 0.01);
    rig.advance(0.05);
    move(-8.0, time += 0.01);
    rig.advance(0.05);   // ten beats back from 0.2 s: the song's start
    EXPECT_FLOAT_EQ(rig.deck(1).startPosition(), 0.0f);
    rig.set("turntable1.jogSeekMode", 0.0);
    EXPECT_FALSE(rig.deck(1).jogSeekMode());
}

TEST_F(PerformanceKeyTest, SlipTogglesTakeTheOtherSlipOffAndToolsSelectWithinTheirRange)
{
    // Switching one slip on leaves the other alone, so both are on here. Switching either off
    // clears both, which is checked from each side.
    rig.midi->triggerAction("turntable1.deckSlipToggle");
    rig.midi->triggerAction("turntable1.waveSlipToggle");
    EXPECT_TRUE(deck().deckSlip());
    EXPECT_TRUE(state().waveSlip());
    rig.midi->triggerAction("turntable1.deckSlipToggle");
    EXPECT_FALSE(deck().deckSlip());
    EXPECT_FALSE(state().waveSlip());
    rig.set("turntable1.deckSlip", 127.0);
    rig.set("turntable1.waveSlip", 127.0);
    rig.midi->triggerAction("turntable1.waveSlipToggle");
    EXPECT_FALSE(deck().deckSlip());
    EXPECT_FALSE(state().waveSlip());

    // Tools above the range end at 3. The -1 comes last and also reads 3, so a negative value must
    // not select tool 0.
    const std::vector<std::pair<double, std::uint64_t>> tools{{2.0, 2u}, {7.0, 3u}, {-1.0, 3u}};
    for (const auto& [value, tool] : tools) {
        rig.set("turntable1.selectTool", value);
        EXPECT_EQ(state().selectedTool(), tool) << value;
    }
    rig.set("turntable1.selectLoopingTool", 9.0);
    EXPECT_EQ(state().selectedLoopingTool(), 2u);
    const bool shown = state().showTools();
    rig.press("turntable1.toggleShowTools");
    EXPECT_EQ(state().showTools(), shown);   // acts on the release
    rig.release("turntable1.toggleShowTools");
    EXPECT_NE(state().showTools(), shown);
}

TEST_F(PerformanceKeyTest, TheNodeKeepsTemporaryValuesMirrorsItsSettingAndTitlesItsUndoSteps)
{
    EXPECT_TRUE(node().tempObject("wasPreservingPitch").isNone());
    node().setTempFloat("someValue", 2.5f);
    EXPECT_FLOAT_EQ(node().tempFloat("someValue"), 2.5f);
    rig.setting("DJMidiJogSeekPitchBendMode", true);
    EXPECT_TRUE(node().jogSeekPitchBendMode());
    rig.set("turntable1.jogSeekPitchBendMode", 0.0);
    EXPECT_FALSE(node().jogSeekPitchBendMode());
    const std::string title = node().undoActionNameForKey("playPause");
    EXPECT_FALSE(title.empty());
    // The wording is left open: the title only has to exist and not be the raw key path.
    EXPECT_NE(title, "turntable1.playPause");
}

}  // namespace
