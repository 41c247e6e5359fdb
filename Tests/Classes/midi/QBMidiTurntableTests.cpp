/*
 * Plays MIDI keys into a deck node and reads the result off the deck, its song and its effects.
 * The rig turns key paths such as turntable1.gainPlus into calls on the node, and its advance()
 * moves time on, so key repeats, one-second holds and pitch ramps can be checked at chosen
 * moments. DeckNodeTest reaches deck 1 through the rig, and DeckLoopTest adds even beats, which
 * loops, slices and skips are measured by. The first tests build nodes of their own to control the
 * options that the scratching controller is made from.
 */
#include "Classes/midi/QBMidiTurntable.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/decks/QBScratchingSecondOrderController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/DeckTestBeats.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

using qbtest::ControlModelRig;

TEST(QBMidiTurntableTest, MakesItsDecksScratchingControllerOnceWithTheModelsOptions)
{
    ControlModelRig rig;
    auto node = platform::make<QBMidiTurntable>(
        nullptr, *rig.model, rig.deck(1),
        platform::ValueDictionary{{"autodetectSpinning", platform::Value(false)},
                                  {"rampingSpinningThreshold", platform::Value(0.0f)},
                                  {"rampOnEndScratching", platform::Value(true)}});
    QBScratchingController& controller = node->scratchingController();
    EXPECT_EQ(&node->scratchingController(), &controller);
    auto* secondOrder = dynamic_cast<QBScratchingSecondOrderController*>(&controller);
    ASSERT_NE(secondOrder, nullptr);
    EXPECT_FALSE(secondOrder->autodetectSpinning());
    EXPECT_FLOAT_EQ(secondOrder->rampingSpinningThreshold(), 0.0f);
    EXPECT_TRUE(secondOrder->rampOnEndScratching());
    EXPECT_FLOAT_EQ(secondOrder->spinningTimeout(), 0.2f);   // absent: the default
}

TEST(QBMidiTurntableTest, AClassNameFromDataOutsideTheAllowListGetsTheDefaultController)
{
    ControlModelRig rig;
    auto node = platform::make<QBMidiTurntable>(
        nullptr, *rig.model, rig.deck(2),
        platform::ValueDictionary{{"scratchingControllerClass", platform::Value(std::string("system"))}});
    // The unlisted name has no effect: the node falls back to the second-order controller, which
    // can also be reached by key.
    EXPECT_NE(dynamic_cast<QBScratchingSecondOrderController*>(&node->scratchingController()), nullptr);
    EXPECT_TRUE(node->valueForKey(QBMidiTurntable::kScratchingController).asObject());
}

class DeckNodeTest : public ::testing::Test {
protected:
    Turntable& deck() { return rig.deck(1); }
    Song& song() { return *deck().song(); }
    float value(const char* effect) { return deck().effect(effect)->currentValue(); }

    ControlModelRig rig;
};

// A held plus key steps at once, 0.5 s later and then every 0.1 s, and stops by itself at the
// effect's bound; its release stops it earlier.
TEST_F(DeckNodeTest, AHeldPlusKeyStepsAtThePressAfterHalfASecondAndEveryTenthUntilTheBound)
{
    // Starting at 11 leaves room for five steps of 0.2 below the bound of 12. The press gives
    // 11.2, 0.5 s gives 11.4 and 0.6 s gives 11.6, so 0.49 s must still show 11.2.
    deck().effect("gain")->setCurrentValue(11.0f);
    rig.press("turntable1.gainPlus");
    EXPECT_FLOAT_EQ(value("gain"), 11.2f);
    rig.advance(0.49);
    EXPECT_FLOAT_EQ(value("gain"), 11.2f);
    rig.advance(0.01);
    EXPECT_FLOAT_EQ(value("gain"), 11.4f);
    rig.advance(0.1);
    EXPECT_NEAR(value("gain"), 11.6f, 1e-5f);
    rig.advance(2.0);
    EXPECT_FLOAT_EQ(value("gain"), 12.0f);
    EXPECT_EQ(rig.midi->midiTurntableNumber(1)->runningTimerCount(), 0u);   // the bound ended it

    deck().effect("gain")->setCurrentValue(0.0f);
    rig.press("turntable1.gainMinus");
    // A quick tap is one step, 0 - 0.2; the second of waiting shows that the release cancelled the
    // repetition.
    rig.release("turntable1.gainMinus");
    rig.advance(1.0);
    EXPECT_FLOAT_EQ(value("gain"), -0.2f);
}

TEST_F(DeckNodeTest, ReleasingTheOppositeKeyLeavesTheRepetitionRunning)
{
    rig.press("turntable1.filterPlus");
    // The minus key was never pressed, so its release must not end the plus key's repetition.
    rig.release("turntable1.filterMinus");
    rig.advance(0.5);
    EXPECT_NEAR(value("filter"), 0.9f, 1e-5f);   // 0.5 + 0.2 + 0.2
    rig.release("turntable1.filterPlus");
    rig.advance(1.0);
    EXPECT_NEAR(value("filter"), 0.9f, 1e-5f);
}

TEST_F(DeckNodeTest, ASetCueButtonHeldASecondResetsTheCueAndReleasedEarlierKeepsIt)
{
    rig.setPosition(1, 42.0f);
    rig.press("turntable1.cuePosition2");
    // 0.9 s stays short of the one-second hold, and the further second after the release shows
    // that no reset is still pending.
    rig.advance(0.9);
    rig.release("turntable1.cuePosition2");
    rig.advance(1.0);
    EXPECT_FLOAT_EQ(song().cuePoint(2), 42.0f);

    rig.setPosition(1, 17.0f);
    rig.press("turntable1.startPoint");
    EXPECT_FLOAT_EQ(song().songStart(), 17.0f);
    rig.advance(1.0);
    // The start point was stored at the press already, so holding on replaces 17 with the default.
    EXPECT_FLOAT_EQ(song().songStart(), Song::defaultSongStart());
    rig.release("turntable1.startPoint");
}

TEST_F(DeckNodeTest, AHotCuePadSetsAnUnsetCueAndJumpsToASetOne)
{
    rig.setPosition(1, 30.0f);
    rig.midi->triggerAction("turntable1.cueOrJumpIfAlreadySet2");
    EXPECT_FLOAT_EQ(song().cuePoint(2), 30.0f);
    EXPECT_FALSE(deck().isPlaying());
    // Moves away from the cue so that a jump to 30 s can be told from storing a new cue at 90 s.
    rig.setPosition(1, 90.0f);
    rig.press("turntable1.cueOrJumpIfAlreadySet2");
    EXPECT_FLOAT_EQ(deck().startPosition(), 30.0f);
    EXPECT_TRUE(deck().isPlaying());   // a paused deck previews the cue while the pad is held
    rig.release("turntable1.cueOrJumpIfAlreadySet2");
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_FLOAT_EQ(deck().startPosition(), 30.0f);
}

TEST_F(DeckNodeTest, ACuePreviewFromPauseSnapsBackUnlessPlayWasPressedDuringIt)
{
    song().setCuePoint(3, 50.0f);
    rig.press("turntable1.jumpToCueConsideringPlayState3");
    EXPECT_TRUE(deck().isPlaying());
    EXPECT_FLOAT_EQ(deck().startPosition(), 50.0f);
    rig.release("turntable1.jumpToCueConsideringPlayState3");
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_FLOAT_EQ(deck().startPosition(), 50.0f);

    rig.press("turntable1.jumpToCueConsideringPlayState3");
    // Pressing play during the preview takes the deck over, so the release that would have stopped
    // it no longer does.
    rig.midi->triggerAction("turntable1.playPause");
    rig.release("turntable1.jumpToCueConsideringPlayState3");
    EXPECT_TRUE(deck().isPlaying());
}

TEST_F(DeckNodeTest, WithTwoCueButtonsHeldOnlyTheLastReleaseStopsTheDeck)
{
    song().setCuePoint(1, 10.0f);
    song().setCuePoint(2, 20.0f);
    rig.press("turntable1.jumpToCueConsideringPlayState1");
    rig.press("turntable1.jumpToCueConsideringPlayState2");
    // The deck was paused before both presses, but cue 2 is still held, so this release doesn't
    // count as the last one.
    rig.release("turntable1.jumpToCueConsideringPlayState1");
    EXPECT_TRUE(deck().isPlaying());
    rig.release("turntable1.jumpToCueConsideringPlayState2");
    EXPECT_FALSE(deck().isPlaying());
}

TEST_F(DeckNodeTest, AJumpWhileLoopingMovesTheLoopUnlessItWouldLeaveTheSong)
{
    // The loop keeps its length of 2 s when it moves: 8 to 10 becomes 60 to 62.
    song().setLoopStart(8.0f);
    song().setLoopEnd(10.0f);
    deck().setLooping(true);
    song().setCuePoint(2, 60.0f);
    rig.midi->triggerAction("turntable1.jumpToCuePosition2");
    EXPECT_FLOAT_EQ(song().loopStart(), 60.0f);
    EXPECT_FLOAT_EQ(song().loopEnd(), 62.0f);
    song().setCuePoint(2, 199.0f);
    rig.midi->triggerAction("turntable1.jumpToCuePosition2");
    EXPECT_FLOAT_EQ(song().loopStart(), 60.0f);   // 199 + 2 is past the end: only the jump happens
    EXPECT_FLOAT_EQ(deck().startPosition(), 199.0f);
}

TEST_F(DeckNodeTest, ScrubbingSpansTheSongAndBadCueNumbersAreRefusedWithALine)
{
    rig.set("turntable1.scrubbing", 127.0);
    EXPECT_FLOAT_EQ(deck().startPosition(), ControlModelRig::kSongDuration);
    rig.set("turntable1.scrubbing", 0.0);
    EXPECT_FLOAT_EQ(deck().startPosition(), 0.0f);

    QBMidiTurntable& node = *rig.midi->midiTurntableNumber(1);
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    // Both numbers are refused with one log line each, and the refused cue call must not start the
    // deck.
    node.clearOutPoints(4);
    node.jumpToCuePointConsideringPlayState(10, true);
    EXPECT_EQ(log.count("Warning: out point number beyond bounds: 4"), 1u);
    EXPECT_EQ(log.count("Error: invalid cue point number 10"), 1u);
    EXPECT_FALSE(deck().isPlaying());
}

TEST_F(DeckNodeTest, ClearingACueAlsoClearsItsOutPointAndEndsTheLoopItWas)
{
    song().setCuePoint(2, 20.0f);
    song().setOutPoint(2, 24.0f);
    // The region from cue to out point matches the running loop, 20 to 24 s, so clearing the cue
    // has to end that loop as well.
    song().setCueRegionActive(2, true);
    song().setLoopStart(20.0f);
    song().setLoopEnd(24.0f);
    deck().setLooping(true);
    rig.midi->triggerAction("turntable1.clearCuePoint2");
    EXPECT_FLOAT_EQ(song().cuePoint(2), 0.0f);
    EXPECT_FLOAT_EQ(song().outPoint(2), 0.0f);
    EXPECT_FALSE(song().cueRegionActive(2));
    EXPECT_FALSE(deck().looping());
}

TEST_F(DeckNodeTest, TheCueButtonStopsAPlayingDeckAtTheStartPointAndPreviewsItFromPause)
{
    song().setSongStart(5.0f);
    rig.setPosition(1, 40.0f);
    deck().setIsPlaying(true);
    rig.press("turntable1.cuePositionOrJumpConsideringPlayState1");
    EXPECT_FALSE(deck().isPlaying());
    EXPECT_FLOAT_EQ(deck().startPosition(), 5.0f);
    rig.release("turntable1.cuePositionOrJumpConsideringPlayState1");
    // With the cue no longer settable, the press on the stopped deck previews it instead of
    // storing a new one.
    deck().setIsTraditionalCueSettable(false);
    rig.press("turntable1.cuePositionOrJumpConsideringPlayState1");
    EXPECT_TRUE(deck().isPlaying());
    rig.release("turntable1.cuePositionOrJumpConsideringPlayState1");
    EXPECT_FALSE(deck().isPlaying());
}

TEST_F(DeckNodeTest, AHeldPitchBendChangesTheSpeedForTwoSecondsAndThenHolds)
{
    deck().setTemporarySpeed(1.0f);
    rig.press("turntable1.pitchBendPlus");
    rig.advance(3.0);
    EXPECT_NEAR(deck().temporarySpeed(), 1.5f, 1e-4f);
    rig.release("turntable1.pitchBendPlus");
    // Plus works on the size of the speed, not its sign: -1 goes to -1.5, faster in reverse, and
    // not to -0.5.
    deck().setTemporarySpeed(-1.0f);
    rig.press("turntable1.pitchBendPlus");
    rig.advance(3.0);
    EXPECT_NEAR(deck().temporarySpeed(), -1.5f, 1e-4f);
    rig.release("turntable1.pitchBendPlus");
}

TEST_F(DeckNodeTest, SyncHeldForASecondResetsTheTempo)
{
    deck().effect("tempo")->setCurrentValue(1.05f);
    rig.press("turntable1.bpmSync");
    rig.advance(0.9);
    // Released before the second is up, the key must leave the tempo at 1.05, also later on.
    rig.release("turntable1.bpmSync");
    rig.advance(1.0);
    EXPECT_FLOAT_EQ(value("tempo"), 1.05f);
    rig.press("turntable1.bpmSync");
    rig.advance(1.0);
    EXPECT_FLOAT_EQ(value("tempo"), deck().effect("tempo")->defaultValue());
}

TEST_F(DeckNodeTest, MatchKeyShiftsToTheNearestOfTheMastersKeys)
{
    struct Case {
        std::int32_t master, own;
        float masterShift, pitch;
    };
    // The rows run on the same deck without a reset, so the 0 expected by the third has to replace
    // the -6 left by the second. The master's own pitch is an input as well: 2.7 in the last row.
    for (const Case c : {Case{0, 14, 0.0f, 5.0f}, Case{0, 12, 0.0f, -6.0f}, Case{0, 0, 0.0f, 0.0f}, Case{0, 4, 2.7f, 0.0f}}) {
        rig.deck(2).song()->setManualKeyIndex(c.master);
        rig.deck(2).effect("pitch")->setCurrentValue(c.masterShift);
        rig.deck(2).setIsPlaying(true);
        song().setManualKeyIndex(c.own);
        rig.model->setMasterSyncTurntable(rig.model->turntable2());
        rig.midi->triggerAction("turntable1.matchKey");
        EXPECT_FLOAT_EQ(value("pitch"), c.pitch) << c.master << " " << c.own;
        EXPECT_TRUE(deck().effect("pitch")->isEnabled());
    }
}

TEST_F(DeckNodeTest, AKillTapLatchesAndALongHoldKillsOnlyWhileHeld)
{
    // -3 is neither the kill value nor the middle, so getting it back proves that the old setting
    // was remembered.
    deck().effect("lowEQ")->setCurrentValue(-3.0f);
    rig.press("turntable1.lowEQKill");
    EXPECT_FLOAT_EQ(value("lowEQ"), -24.0f);
    rig.advance(0.2);
    rig.release("turntable1.lowEQKill");
    EXPECT_FLOAT_EQ(value("lowEQ"), -24.0f);
    rig.press("turntable1.lowEQKill");   // the next tap restores
    rig.release("turntable1.lowEQKill");
    EXPECT_FLOAT_EQ(value("lowEQ"), -3.0f);
    rig.press("turntable1.lowEQKill");
    // 0.6 s counts as a hold and not as a tap like the 0.2 s above, so the release restores the
    // level instead of latching the kill.
    rig.advance(0.6);
    rig.release("turntable1.lowEQKill");
    EXPECT_FLOAT_EQ(value("lowEQ"), -3.0f);
}

TEST_F(DeckNodeTest, ContinuousKeysTakeTheirConversions)
{
    // The EQ scale has two halves of different size: 0 gives -24, the middle 63.5 gives 0 and 127
    // gives 6, so one straight line over the range would miss the middle.
    rig.set("turntable1.lowEQ", 0.0);
    rig.set("turntable1.midEQ", 63.5);
    rig.set("turntable1.highEQ", 127.0);
    rig.set("turntable1.gain", 127.0);
    rig.set("turntable1.pan", 0.0);
    rig.set("turntable1.pitch", 127.0);
    EXPECT_FLOAT_EQ(value("lowEQ"), -24.0f);
    EXPECT_FLOAT_EQ(value("midEQ"), 0.0f);
    EXPECT_FLOAT_EQ(value("highEQ"), 6.0f);
    EXPECT_FLOAT_EQ(value("gain"), 12.0f);
    EXPECT_FLOAT_EQ(value("pan"), -1.0f);
    EXPECT_FLOAT_EQ(value("pitch"), 12.0f);
    rig.set("turntable1.filter", 66.0);   // within 0.04 of the middle: the middle
    EXPECT_FLOAT_EQ(value("filter"), 0.5f);
    rig.set("turntable1.filter", 127.0);
    EXPECT_FLOAT_EQ(value("filter"), 1.0f);
}

TEST_F(DeckNodeTest, ALoadCancelsTheHeldKeysAndANodeThatGoesTakesItsTimersWithIt)
{
    rig.press("turntable1.gainPlus");
    rig.press("turntable1.cuePosition1");
    QBMidiTurntable& node = *rig.midi->midiTurntableNumber(1);
    // One timer repeats the gain step and the other waits for the one-second cue reset.
    EXPECT_EQ(node.runningTimerCount(), 2u);
    song().setLoadingSuccess(false);
    EXPECT_EQ(node.runningTimerCount(), 0u);

    auto own = platform::make<QBMidiTurntable>(nullptr, *rig.model, rig.deck(2), platform::ValueDictionary{});
    own->setControlValue("gainPlus", 127.0);
    own->setControlValue("cuePosition1", 127.0);
    own = nullptr;
    // The node is gone, but its press has already stepped the gain, so the comparison starts from
    // the value after that step.
    const float gain = rig.deck(2).effect("gain")->currentValue();
    rig.advance(2.0);   // nothing fires on the freed node
    EXPECT_FLOAT_EQ(rig.deck(2).effect("gain")->currentValue(), gain);
}

TEST_F(DeckNodeTest, ATouchedJogScratchesItsDeckAndTicksAddUpToTrackTime)
{
    QBScratchingController& controller = rig.midi->midiTurntableNumber(1)->scratchingController();
    QBScratchingEvent touch = QBScratchingEvent::initWithTime(1.0);
    touch.midiValue = 127.0;
    EXPECT_TRUE(rig.midi->setScratchingEvent(touch, "turntable1.scratchingMode"));
    EXPECT_TRUE(controller.isScratching());
    QBScratchingEvent tick = QBScratchingEvent::initWithTime(1.01);
    tick.midiValue = 8.0;
    rig.midi->setScratchingEvent(tick, "turntable1.scratchingWheelMove");
    tick.timeStamp = 1.0;   // not later than the last event: ignored
    rig.midi->setScratchingEvent(tick, "turntable1.scratchingWheelMove");
    touch.timeStamp = 1.1;
    touch.midiValue = 0.0;
    rig.midi->setScratchingEvent(touch, "turntable1.scratchingMode");
    EXPECT_FALSE(controller.isScratching());
    // False means that the event was not taken: playPause is no scratching key and mixer is no
    // deck.
    EXPECT_FALSE(rig.midi->setScratchingEvent(touch, "turntable1.playPause"));
    EXPECT_FALSE(rig.midi->setScratchingEvent(touch, "mixer.scratchingMode"));
}

TEST(QBMidiTurntableLoopTest, LoopLengthsRoundToMultiplesOfFourAndPowersOfTwo)
{
    // A sixteenth of a beat is the floor, so 0.01 and even 0 come out as 0.0625 and the result is
    // not zero. 6 goes up to 8 and 10 goes down to 8, while the fractions 0.75 and 1/3 are kept as
    // they are.
    const std::vector<std::pair<float, float>> cases{{6.0f, 8.0f},   {10.0f, 8.0f},     {14.0f, 16.0f}, {3.0f, 4.0f},
                                                     {1.4f, 1.0f},   {1.5f, 2.0f},      {0.75f, 0.75f}, {0.01f, 0.0625f},
                                                     {1.0f / 3.0f, 1.0f / 3.0f}, {0.0f, 0.0625f}};
    for (const auto& [beats, rounded] : cases) EXPECT_FLOAT_EQ(QBMidiTurntable::roundLoopDurationMultiple(beats), rounded) << beats;
}

// Decks at 120 beats a minute: a beat every half second from the song's start.
class DeckLoopTest : public DeckNodeTest {
protected:
    DeckLoopTest() { qbtest::giveBeats(song(), qbtest::evenBeats(0.0, 0.5, 400), 120.0); }
    QBMidiTurntable& node() { return *rig.midi->midiTurntableNumber(1); }
};

TEST_F(DeckLoopTest, AnAutoLoopPadStartsALoopAtTheClosestBeatAndEndsItRestoringTheInterval)
{
    deck().setAutoLoopBeatInterval(8.0f);
    rig.setPosition(1, 10.1f);
    deck().setIsPlaying(true);
    // 10.1 snaps to the beat at 10, and 4 beats at 0.5 s end the loop at 12. The interval of 8 is
    // set aside, since the second press of the same pad has to bring it back.
    rig.midi->triggerAction("turntable1.autoLoop4BeatInterval");
    EXPECT_TRUE(deck().looping());
    EXPECT_FLOAT_EQ(song().loopStart(), 10.0f);
    EXPECT_FLOAT_EQ(song().loopEnd(), 12.0f);
    EXPECT_FLOAT_EQ(deck().autoLoopBeatInterval(), 4.0f);
    rig.midi->triggerAction("turntable1.autoLoop4BeatInterval");
    EXPECT_FALSE(deck().looping());
    EXPECT_FLOAT_EQ(deck().autoLoopBeatInterval(), 8.0f);
}

TEST_F(DeckLoopTest, AShorterPadShrinksARunningLoopAndMovesThePositionBackIntoIt)
{
    rig.setPosition(1, 10.0f);
    rig.midi->triggerAction("turntable1.autoLoop4BeatInterval");
    rig.setPosition(1, 11.7f);
    // The loop shrinks to 10 to 10.5. The position keeps its place within the new length: 1.7 s
    // past the start is three loops of 0.5 and 0.2 over, so it lands at 10.2.
    rig.midi->triggerAction("turntable1.autoLoop1BeatInterval");
    EXPECT_FLOAT_EQ(song().loopEnd(), 10.5f);
    EXPECT_FLOAT_EQ(deck().startPosition(), 10.2f);
    node().changeAutoLoopBeatInterval(64.0f);   // a loop may not grow past 32 beats
    EXPECT_FLOAT_EQ(deck().autoLoopBeatInterval(), 1.0f);
}

TEST_F(DeckLoopTest, LoopInAndLoopOutHalveARunningLoopFromTheFrontAndTheBack)
{
    song().setLoopStart(20.0f);
    song().setLoopEnd(24.0f);   // 8 beats
    deck().setLooping(true);
    rig.setPosition(1, 21.0f);
    // loopOut keeps the start and moves the end, 4 s to 2 s; loopIn then keeps the end and moves
    // the start, leaving 21 to 22.
    rig.midi->triggerAction("turntable1.loopOut");
    EXPECT_FLOAT_EQ(song().loopStart(), 20.0f);
    EXPECT_FLOAT_EQ(song().loopEnd(), 22.0f);
    rig.midi->triggerAction("turntable1.loopIn");
    EXPECT_FLOAT_EQ(song().loopStart(), 21.0f);
    EXPECT_FLOAT_EQ(song().loopEnd(), 22.0f);

    song().setLoopStart(20.0f);
    song().setLoopEnd(20.03125f);   // a sixteenth of a beat: loopOut leaves it
    rig.midi->triggerAction("turntable1.loopOut");
    EXPECT_FLOAT_EQ(song().loopEnd(), 20.03125f);
}

TEST_F(DeckLoopTest, LoopOutClosesALoopOnWholeBeatsFromTheMarkedStart)
{
    rig.setPosition(1, 30.02f);
    // loopIn without a running loop marks the start, snapped from 30.02 to 30. loopOut at 31.9
    // then snaps to 32, and 2 s at 0.5 s a beat make 4 beats.
    rig.midi->triggerAction("turntable1.loopIn");
    EXPECT_FLOAT_EQ(song().loopStart(), 30.0f);
    rig.setPosition(1, 31.9f);
    rig.midi->triggerAction("turntable1.loopOut");
    EXPECT_TRUE(deck().looping());
    EXPECT_FLOAT_EQ(song().loopEnd(), 32.0f);
    EXPECT_FLOAT_EQ(deck().autoLoopBeatInterval(), 4.0f);
}

TEST(QBMidiTurntableNoTempoTest, LoopOutWithoutATempoNeverMakesARegionThatEndsBeforeItStarts)
{
    ControlModelRig rig;
    Song& song = *rig.deck(1).song();
    song.setLoopStart(50.0f);
    // The end would land before the start here, so the two change places: 40 becomes the start and
    // 50 the end.
    rig.setPosition(1, 40.0f);   // well before the loop's start
    rig.midi->triggerAction("turntable1.loopOut");
    EXPECT_LE(song.loopStart(), song.loopEnd());
    EXPECT_FLOAT_EQ(song.loopStart(), 40.0f);
    EXPECT_FLOAT_EQ(song.loopEnd(), 50.0f);
}

TEST_F(DeckLoopTest, ABeatSlicePastTheLastBeatIsIgnored)
{
    qbtest::giveBeats(song(), qbtest::evenBeats(0.0, 0.5, 10), 120.0);   // the last bar holds beats 8 and 9 only
    // The last bar starts with beat 8 at 4 s. Slice 2 is beat 9 at 4.5 s, but slice 4 would be
    // beat 11, which doesn't exist.
    rig.setPosition(1, 4.2f);
    rig.press("turntable1.beatSlice2");
    EXPECT_FLOAT_EQ(deck().startPosition(), 4.5f);
    rig.release("turntable1.beatSlice2");
    rig.setPosition(1, 4.2f);
    rig.press("turntable1.beatSlice4");
    EXPECT_FLOAT_EQ(deck().startPosition(), 4.2f);   // no jump to the song's start
    EXPECT_FALSE(deck().isPlaying());
    rig.release("turntable1.beatSlice4");
    EXPECT_FLOAT_EQ(deck().startPosition(), 4.2f);
}

TEST_F(DeckLoopTest, SkipsMoveByTheirBeatsAndAFastSkipTwiceWithinTwoSecondsGoesFurther)
{
    rig.midi->triggerAction("turntable1.skipForward4Beats");
    EXPECT_FLOAT_EQ(deck().positionOffset(), 2.0f);
    // The offset is that of the latest skip, not a sum: 16 beats x 0.5 = 8, not 10. The repeat 1 s
    // later falls within the two seconds and doubles the step to 32 beats, or 16 s.
    rig.midi->triggerAction("turntable1.skipForwardFast");
    EXPECT_FLOAT_EQ(deck().skippingBeatInterval(), 16.0f);
    EXPECT_FLOAT_EQ(deck().positionOffset(), 8.0f);
    rig.advance(1.0);
    rig.midi->triggerAction("turntable1.skipForwardFast");
    EXPECT_FLOAT_EQ(deck().skippingBeatInterval(), 32.0f);
    EXPECT_FLOAT_EQ(deck().positionOffset(), 16.0f);
}

}  // namespace
