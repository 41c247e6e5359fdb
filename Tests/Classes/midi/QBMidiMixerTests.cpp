/*
 * Drives the mixer's control node through key paths, as a controller would, and reads the results
 * from the mixer model. The rig supplies both ends and a clock that moves only through advance, so
 * held keys, auto-cuts and ramps are followed tick by tick without waiting. Presses and releases
 * come in pairs where a key is held, and the releases matter, because they stop timers or put a
 * crossfader back. Settings go through the rig as well, so that it can restore them.
 */
#include "Classes/midi/QBMidiMixer.h"

#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/core/MixerVideo.h"
#include "Classes/core/VideoTransition.h"
#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

using qbtest::ControlModelRig;

// The helpers look the objects up through the rig on each call and dereference the result, so a
// channel passed to volume must have an effect.
class MixerNodeTest : public ::testing::Test {
protected:
    Mixer& mixer() { return *rig.model->mixer(); }
    Effect& volume(int channel) { return *mixer().volumeEffectForChannel(channel); }

    ControlModelRig rig;
};

TEST_F(MixerNodeTest, AHeldMasterLevelPlusStepsUpToTheTopAndStopsThere)
{
    // The press adds 0.04 at once, the next step has come by 0.5 s and the one after it 0.1 s
    // later: 0.9, 0.94, 0.98, then 1.02 limited to 1.0.
    mixer().setMasterVolume(0.9f);
    rig.press("mixer.masterLevelPlus");
    EXPECT_NEAR(mixer().masterVolume(), 0.94f, 1e-5f);
    rig.advance(0.5);
    EXPECT_NEAR(mixer().masterVolume(), 0.98f, 1e-5f);
    rig.advance(0.1);
    EXPECT_FLOAT_EQ(mixer().masterVolume(), 1.0f);
    rig.advance(0.1);
    // The key is still held here, so the timer has to stop by itself at the top and not wait for
    // the release.
    EXPECT_EQ(rig.midi->mixer().runningTimerCount(), 0u);
    rig.release("mixer.masterLevelPlus");
}

TEST_F(MixerNodeTest, TheRightStepKeyReplacesTheLeftOneWhoseReleaseThenChangesNothing)
{
    // Steps are 0.02 wide: left gives 0.48, right brings back 0.50. If the late release of the
    // left key stopped the right key's timer, the value would stay at 0.50 instead of reaching
    // 0.52.
    mixer().setMasterCrossfade(0.5f);
    rig.press("mixer.crossfadeLeftStepwise");
    EXPECT_NEAR(mixer().masterCrossfade(), 0.48f, 1e-5f);
    rig.press("mixer.crossfadeRightStepwise");
    EXPECT_NEAR(mixer().masterCrossfade(), 0.50f, 1e-5f);
    rig.release("mixer.crossfadeLeftStepwise");
    rig.advance(0.5);
    EXPECT_NEAR(mixer().masterCrossfade(), 0.52f, 1e-5f);
    rig.release("mixer.crossfadeRightStepwise");
}

TEST_F(MixerNodeTest, ACutStaysOpenUntilTheLastHeldPressEnds)
{
    // From the left end a cut opens to 0.49, just short of the middle. The two presses are
    // counted, so the first release leaves it open and the second returns to the saved 0.0; saving
    // again on the second press would have returned to 0.49.
    mixer().setMasterCrossfade(0.0f);
    rig.press("mixer.cutCrossfade");
    rig.press("mixer.cutCrossfade");
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.49f);
    rig.release("mixer.cutCrossfade");
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.49f);
    rig.release("mixer.cutCrossfade");
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.0f);
}

// Deck 2 at 120 beats a minute, standing on a beat: a slow auto-cut (4 a beat) ticks every
// 62.5 ms, between the cut deck's end and just past the middle.
TEST_F(MixerNodeTest, AnAutoCutAlternatesOnTheBeatWhileHeldAndPutsTheCrossfaderBack)
{
    qbtest::giveBeats(*rig.deck(2).song(), qbtest::evenBeats(0.0, 0.5, 400), 120.0);
    // Beats are 0.5 s apart from 0, so position 10.0 falls exactly on one. Four cuts a beat take
    // 0.125 s each, and each has a closed and an open tick, hence 62.5 ms.
    rig.setPosition(2, 10.0f);
    mixer().setMasterCrossfade(0.8f);
    rig.press("mixer.cutCrossfadeAutoSlow");
    EXPECT_TRUE(rig.midi->mixer().isCutting());
    std::vector<float> ticks;
    rig.advance(0.001);   // the deck stands on a beat: the first tick comes at once
    ticks.push_back(mixer().masterCrossfade());
    for (int i = 0; i < 3; ++i) {
        rig.advance(0.0625);
        ticks.push_back(mixer().masterCrossfade());
    }
    EXPECT_EQ(ticks, (std::vector<float>{1.0f, 0.51f, 1.0f, 0.51f}));
    rig.release("mixer.cutCrossfadeAutoFast");   // another auto-cut's release leaves it running
    EXPECT_TRUE(rig.midi->mixer().isCutting());
    rig.release("mixer.cutCrossfadeAutoSlow");
    EXPECT_FALSE(rig.midi->mixer().isCutting());
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.8f);
}

TEST_F(MixerNodeTest, AJogTurnedWithTheModifierHeldCutsUntilASecondAfterTheLastMove)
{
    // The jog belongs to deck 1, but the cutting alternates on deck 2's side of the crossfader, so
    // deck 2 is the one given beats.
    qbtest::giveBeats(*rig.deck(2).song(), qbtest::evenBeats(0.0, 0.5, 400), 120.0);
    mixer().setMasterCrossfade(0.3f);
    rig.set("application.modifier", 127.0);
    QBMidiTurntable& jog = *rig.midi->midiTurntableNumber(1);
    QBScratchingEvent event = QBScratchingEvent::event();
    event.timeStamp = 1.0;
    event.midiValue = 1.0;
    jog.setScratchingWheelMove(event);
    EXPECT_TRUE(rig.midi->mixer().isCutting());
    rig.advance(0.6);
    event.timeStamp = 2.0;
    jog.setScratchingWheelMove(event);
    rig.advance(0.6);
    EXPECT_TRUE(rig.midi->mixer().isCutting());   // 1.2 s after the first move, 0.6 s after the last
    const float during = mixer().masterCrossfade();
    // The deck's position is not set in this test, so the phase of the cutting is open and either
    // of its two values is accepted.
    EXPECT_TRUE(during == 1.0f || during == 0.51f) << during;
    // This makes 1.1 s since the last move, past the one second limit. The second move had to
    // restart that limit, or the cutting would already have ended at the check before.
    rig.advance(0.5);
    EXPECT_FALSE(rig.midi->mixer().isCutting());
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.3f);

    // Without the modifier a move ends a running cutting at once.
    event.timeStamp = 3.0;
    jog.setScratchingWheelMove(event);
    EXPECT_TRUE(rig.midi->mixer().isCutting());
    rig.set("application.modifier", 0.0);
    event.timeStamp = 4.0;
    jog.setScratchingWheelMove(event);
    EXPECT_FALSE(rig.midi->mixer().isCutting());
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.3f);
}

TEST_F(MixerNodeTest, TheVideoCrossfaderCutsStepsItsTransitionAndRampsByItself)
{
    // The video crossfader is set to work apart from the audio one, and the duration is fixed at 1
    // s so that the ramp below has a known end.
    rig.setting("VJVideoCrossfadeModeSeparate", true);
    rig.setting("DJAutomaticCrossfadeDuration", 1.0f);
    rig.set("mixer.videoCrossfade", 127.0);
    EXPECT_FLOAT_EQ(mixer().masterVideoCrossfade(), 1.0f);
    rig.press("mixer.cutVideoCrossfade");
    // From the right end the cut opens to 0.51, the mirror image of the 0.49 it gives from the
    // left.
    EXPECT_FLOAT_EQ(mixer().masterVideoCrossfade(), 0.51f);
    rig.release("mixer.cutVideoCrossfade");
    EXPECT_FLOAT_EQ(mixer().masterVideoCrossfade(), 1.0f);

    VideoTransition& type = *mixer().video()->transition();
    const std::int32_t first = type.type();
    // The rotary takes signed steps: plus 2, minus 1 and one Prev add up to 0, so the transition
    // is back at the type it started from.
    rig.set("mixer.videoTransitionTypeRotary", 2.0);
    rig.set("mixer.videoTransitionTypeRotary", -1.0);
    rig.midi->triggerAction("mixer.videoTransitionTypePrev");
    EXPECT_EQ(type.type(), first);

    mixer().setMasterCrossfade(0.7f);
    rig.midi->triggerAction("mixer.videoTransitionLeft");
    // 2 s is twice the configured duration, so the ramp has finished and the end value can be
    // compared exactly.
    rig.advance(2.0);
    EXPECT_FLOAT_EQ(mixer().masterVideoCrossfade(), 0.0f);
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.7f);   // the audio crossfader is not the transition's
}

TEST_F(MixerNodeTest, CrossfaderEndsMiddleStylesAndAssignments)
{
    rig.midi->triggerAction("mixer.crossfadeRight");
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 1.0f);
    rig.midi->triggerAction("mixer.crossfadeMiddle");
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.5f);
    // Control values run from 0 to 127 and need not be whole: 31.75 / 127 is 0.25.
    rig.set("mixer.crossfade", 31.75);
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.25f);
    // Each pair of neighbours straddles a boundary: 12 / 127 is 0.094 and 13 / 127 is 0.102, on
    // either side of 0.1, and the others lie around 0.6 and 0.9. The styles do not ascend with the
    // value but come in the order 0, 3, 1, 2.
    for (const auto& [value, style] : std::vector<std::pair<double, int>>{{12, 0}, {13, 3}, {76, 3}, {77, 1}, {114, 1}, {115, 2}, {127, 2}}) {
        rig.set("mixer.crossfadeStyle", value);
        EXPECT_EQ(mixer().masterCrossfadeStyle(), style) << value;
    }
    mixer().setCrossfadeAssignment(1, 2);
    // The toggle takes channel 2 to assignment 2 and from there round to 0, so it cycles instead
    // of stopping at the highest.
    rig.midi->triggerAction("mixer.crossfadeAssignment2Toggle");
    EXPECT_EQ(mixer().crossfadeAssignmentForChannel(2), 2);
    rig.midi->triggerAction("mixer.crossfadeAssignment2Toggle");
    EXPECT_EQ(mixer().crossfadeAssignmentForChannel(2), 0);
    rig.midi->triggerAction("mixer.crossfadeAssignment1Right");
    EXPECT_EQ(mixer().crossfadeAssignmentForChannel(1), 2);
}

TEST_F(MixerNodeTest, LineVolumesKillsAndTheMonitor)
{
    // 63.5 / 127 is 0.5. The kill drops to the effect's minimum while held, and its release has to
    // bring back this 0.5 and not full volume.
    rig.set("mixer.lineVolume1", 63.5);
    EXPECT_FLOAT_EQ(volume(1).currentValue(), 0.5f);
    rig.press("mixer.lineVolume1Kill");
    EXPECT_FLOAT_EQ(volume(1).currentValue(), volume(1).minValue());
    rig.release("mixer.lineVolume1Kill");
    EXPECT_FLOAT_EQ(volume(1).currentValue(), 0.5f);
    // Channels 3 and 4 keep no saved volume: their kills change nothing and log nothing.
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    rig.midi->triggerAction("mixer.lineVolume3Kill");
    rig.midi->triggerAction("mixer.lineVolume4Kill");
    rig.set("mixer.lineVolume4", 127.0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FLOAT_EQ(volume(2).currentValue(), 1.0f);

    mixer().setPreCueVolume(0.7f);
    // Muting has to remember the level, since the second trigger brings back 0.7 rather than a
    // default.
    rig.midi->triggerAction("mixer.monitorLevelMuteOnOff");
    EXPECT_FLOAT_EQ(mixer().preCueVolume(), 0.0f);
    rig.midi->triggerAction("mixer.monitorLevelMuteOnOff");
    EXPECT_FLOAT_EQ(mixer().preCueVolume(), 0.7f);
    rig.midi->triggerAction("mixer.monitorMixToggle");
    EXPECT_FLOAT_EQ(mixer().preCueMix(), 1.0f);
    mixer().setPreCueingPossible(true);
    // The starting state is read and not assumed; the trigger only has to invert it.
    const bool precueing = mixer().isPrecueingOnChannel(2);
    rig.midi->triggerAction("mixer.monitorActive2");
    EXPECT_NE(mixer().isPrecueingOnChannel(2), precueing);
}

TEST_F(MixerNodeTest, TheTransitionDurationStepsThroughItsList)
{
    struct Case {
        float from;
        const char* key;
        float to;
    };
    // Up goes to the next entry and stays at the last, 30.0, while down stays at 0.0. A duration
    // that is not in the list, such as 6.0, goes to 0.0 and not to the next longer entry.
    for (const Case c : {Case{7.5f, "mixer.transitionDurationUp", 10.0f}, Case{30.0f, "mixer.transitionDurationUp", 30.0f},
                         Case{6.0f, "mixer.transitionDurationUp", 0.0f}, Case{0.0f, "mixer.transitionDurationDown", 0.0f}}) {
        rig.setting("DJAutomaticCrossfadeDuration", c.from);
        rig.midi->triggerAction(c.key);
        EXPECT_FLOAT_EQ(platform::Defaults::standard().floatForKey("DJAutomaticCrossfadeDuration"), c.to) << c.from;
    }
    // Set through the rig first, so that the rig puts back what the action replaces.
    rig.setting("DJTransitionName", std::string("DJTransition"));
    rig.midi->triggerAction("mixer.transitionTypeBackspin");
    EXPECT_EQ(platform::Defaults::standard().stringForKey("DJTransitionName"), "DJBackspinTransition");
}

TEST_F(MixerNodeTest, AnUndefinedKeyLogsOneLineWithTheNodesClassAndChangesNothing)
{
    mixer().setMasterCrossfade(0.3f);
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    rig.set("mixer.noSuchKey", 127.0);
    // The ASSERT guards the index below. The message names the key without its "mixer." part,
    // because the path has been resolved to the node by then.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Warning: setting undefined key \"noSuchKey\" in QBMidiMixer"), std::string::npos);
    EXPECT_FLOAT_EQ(mixer().masterCrossfade(), 0.3f);
}

}  // namespace
