/*
 * Turns the control keys of one deck, from buttons and pads to knobs, into operations on its
 * Turntable and Song. performControlKey finds the key's entry in a static table and runs it on
 * this node; jog events come in through setScratchingEvent instead. Much of the code works in
 * pairs: a press records what the deck was doing in hold flags, counters or named timers, and the
 * release uses that to put the deck back, unless play was pressed meanwhile. Slip mode and the
 * remembered auto loop length are shared by many keys, so a change to one key can affect others.
 */
#include "Classes/midi/QBMidiTurntable.h"

#include "Classes/core/Effect.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/Recorder.h"
#include "Classes/decks/DJBpmSavingUtils.h"
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/TurntableBPMTapper.h"
#include "Classes/decks/TurntableDisplay.h"
#include "Classes/decks/TurntableVideo.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/decks/TurntableViewState.h"
#include "Classes/decks/automix/DJEchoTransition.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/effects/FX.h"
#include "Classes/midi/QBMidiMixer.h"
#include "Classes/midi/QBMidiModelKeyPathTransformer.h"
#include "Classes/midi/QBMidiMusicLibrary.h"
#include "Classes/model/QBTurntableCopy.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/decks/DJScratchableTurntable.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/decks/QBScratchingSecondOrderController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/QBSyncUtilities.h"
#include "Classes/decks/TurntableBeatNavigation.h"
#include "Classes/decks/sync/DJSyncController.h"
#include "Classes/midi/DJMidiModelUtilities.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <cstdlib>
#include <string>

namespace {

// The one class name that user info may give without a warning in scratchingController; any other
// name leads to the same controller.
constexpr const char* kDefaultScratchingControllerClass = "QBScratchingSecondOrderController";

// The bands, sliders and their held steps share their effect's name.
constexpr const char* kSteppedEffects[] = {"lowEQ", "midEQ", "highEQ", "gain", "pan", "filter"};

// A tool number limited to `most`; a negative value reads as a large unsigned one and so
// selects the last tool.
std::uint64_t limitedSelection(double value, std::uint64_t most)
{
    return std::min(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), most);
}

std::string withCapitalInitial(std::string name)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold. "lowEQ" becomes "LowEQ", which gives the key "resetLowEQ".
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

}  // namespace

const platform::ClassInfo& QBMidiTurntable::staticClassInfo()
{
    // Reading the scratching controller through this property also creates it, because the getter
    // goes through scratchingController(). The jog mode can be written, while the deck number is
    // read-only.
    static const auto info =
        platform::ClassInfo::describe<QBMidiTurntable>("QBMidiTurntable", QBMidiModelNode::staticClassInfo())
            .property(kScratchingController, platform::ValueKind::object,
                      [](platform::Object& o) {
                          auto& node = static_cast<QBMidiTurntable&>(o);
                          return platform::Value(platform::Ref<platform::Object>(&node.scratchingController()));
                      })
            .readOnly(kTurntableNumber, &QBMidiTurntable::turntableNumber)
            .property("jogMode", &QBMidiTurntable::jogMode, &QBMidiTurntable::setJogMode);
    return info;
}

const QBMidiTurntable::Table& QBMidiTurntable::table()
{
    using Node = QBMidiTurntable;
    // Built on first use and then shared by all nodes of this class, so an entry must not keep
    // anything of one node: the node, the value and a number fixed at registration are handed in
    // on each call. For a family that number is the cue, slot or slice in the key's name.
    static const Table keys = [] {
        Table t;
        // Transport.
        t.add("playPause", [](Node& n, double v, int) { n.playPause(v); });
        t.add("jumpToCueAndPlay1", [](Node& n, double v, int) { n.cueAndPlay(1, v); });
        t.add("jumpToCueAndPause1", [](Node& n, double v, int) { n.cuePause(1, v); });
        // Cue number 0 stands for the start of the song and 9 for its end, so the start and end
        // keys run through the same code as cues 1 to 8. The release has to be passed on too,
        // since it ends the preview the press began.
        t.add("gotoBeginning", [](Node& n, double v, int) { n.jumpToCuePointConsideringPlayState(0, isPress(v)); });
        t.add("gotoBeginningConsideringPlayState",
              [](Node& n, double v, int) { n.jumpToCuePointConsideringPlayState(0, isPress(v)); });
        t.add("gotoBeginningAndPlay", [](Node& n, double v, int) { n.cueAndPlay(0, v); });
        t.add("gotoBeginningAndPause", [](Node& n, double v, int) { n.cuePause(0, v); });
        t.add("startPoint", [](Node& n, double v, int) { n.setCuePoint(0, v); });
        t.add("gotoEnd", [](Node& n, double v, int) { n.jumpToCuePointConsideringPlayState(9, isPress(v)); });
        t.add("gotoEndConsideringPlayState", [](Node& n, double v, int) { n.jumpToCuePointConsideringPlayState(9, isPress(v)); });
        t.add("endPoint", [](Node& n, double v, int) { n.setCuePoint(9, v); });
        t.add("gotoZero", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().setStartPosition(0.0f);
        });
        t.add("reverse", [](Node& n, double v, int) { n.reverse(v); });
        t.add("reverseValue", [](Node& n, double v, int) { n.turntable().setReverse(isPress(v)); });
        t.add("scrubbing", [](Node& n, double v, int) { n.scrubbing(v); });
        t.add("autoRepeat", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().setAutoRepeat(!n.turntable().autoRepeat());
        });
        t.add("cuePositionOrJumpConsideringPlayState1", [](Node& n, double v, int) { n.cueButton(v); });
        t.add("cuePlay1", [](Node& n, double v, int) { n.cuePlay(v); });
        // Cue families.
        t.addFamily("jumpToCueConsideringPlayState%d", 1, 8,
                    [](Node& n, double v, int c) { n.jumpToCuePointConsideringPlayState(c, isPress(v)); });
        t.addFamily("jumpToCuePosition%d", 1, 8, [](Node& n, double v, int c) {
            if (isPress(v)) n.jumpToCuePoint(c);
        });
        t.addFamily("cuePosition%d", 1, 8, [](Node& n, double v, int c) { n.setCuePoint(c, v); });
        t.add("cueOrJumpIfAlreadySetStart", [](Node& n, double v, int) { n.setCueOrJumpIfAlreadySet(0, isPress(v)); });
        t.addFamily("cueOrJumpIfAlreadySet%d", 1, 8, [](Node& n, double v, int c) { n.setCueOrJumpIfAlreadySet(c, isPress(v)); });
        t.add("cueOrJumpIfAlreadySetEnd", [](Node& n, double v, int) { n.setCueOrJumpIfAlreadySet(9, isPress(v)); });
        t.add("clearStartPoint", [](Node& n, double v, int) {
            if (isPress(v)) n.clearCuePoints(0);
        });
        t.addFamily("clearCuePoint%d", 1, 8, [](Node& n, double v, int c) {
            if (isPress(v)) n.clearCuePoints(c);
        });
        t.add("clearEndPoint", [](Node& n, double v, int) {
            if (isPress(v)) n.clearCuePoints(9);
        });
        t.addFamily("clearOutPoint%d", 1, 3, [](Node& n, double v, int c) {
            if (isPress(v)) n.clearOutPoints(c);
        });
        t.addFamily("cueOutLoop%d", 1, 3, [](Node& n, double v, int c) { n.setCueOutLoop(c, v); });
        // Loops, slices and skipping.
        t.add("loopIn", [](Node& n, double v, int) { n.loopIn(v); });
        t.add("loopOut", [](Node& n, double v, int) { n.loopOut(v); });
        t.add("loopInOut", [](Node& n, double v, int) { n.loopInOut(v); });
        t.add("reloop", [](Node& n, double v, int) { n.reloop(v); });
        t.add("loopingActive", [](Node& n, double v, int) { n.loopingActive(v); });
        // Differs from "loopingActive" when no loop runs: reloop also moves the deck to the loop's
        // start, or to its end in reverse, instead of switching looping on where the deck stands.
        t.add("loopingActiveAndReloopWhenOff", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (n.turntable().looping()) n.loopingActive(v);
            else n.reloop(v);
        });
        // With no loop running, the press closes one at the current position, measured from the
        // loop start set earlier. With a loop running, it switches the loop off.
        t.add("loopOutAndReloopOrUnloop", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (n.turntable().looping()) n.loopingActive(v);
            else n.loopOut(v);
        });
        t.add("autoLoopOnOff", [](Node& n, double v, int) { n.autoLoopOnOff(v); });
        // Halving and doubling repeat under the same name, "autoLoopDuration", and differ in the
        // factor. Rounding and limits are left to changeAutoLoopBeatInterval, so the repeat goes
        // on even when a step changes nothing.
        t.add("autoLoopDurationHalf", [](Node& n, double v, int) {
            n.repeatWhileHeld("autoLoopDuration", v, 0.5, [&n] {
                n.changeAutoLoopBeatInterval(0.5f * n.turntable().autoLoopBeatInterval());
                return true;
            });
        });
        t.add("autoLoopDurationDouble", [](Node& n, double v, int) {
            n.repeatWhileHeld("autoLoopDuration", v, 2.0, [&n] {
                n.changeAutoLoopBeatInterval(2.0f * n.turntable().autoLoopBeatInterval());
                return true;
            });
        });
        // Each whole step doubles or halves the length: from 1 beat, 2 steps give 4 beats and -1
        // gives half a beat. Fractions of a step are cut off, so 0.5 does nothing.
        t.add("autoLoopDurationRotary", [](Node& n, double v, int) {
            const auto steps = static_cast<int>(v);
            if (steps != 0) n.changeAutoLoopBeatInterval(n.turntable().autoLoopBeatInterval() * std::pow(2.0f, static_cast<float>(steps)));
        });
        struct Pad {
            const char* key;
            float beats;
        };
        static constexpr Pad kAutoLoopPads[] = {
            {"autoLoop00625BeatInterval", 0.0625f}, {"autoLoop0125BeatInterval", 0.125f}, {"autoLoop025BeatInterval", 0.25f},
            {"autoLoop033BeatInterval", 1.0f / 3.0f}, {"autoLoop05BeatInterval", 0.5f},   {"autoLoop075BeatInterval", 0.75f},
            {"autoLoop1BeatInterval", 1.0f},        {"autoLoop2BeatInterval", 2.0f},     {"autoLoop4BeatInterval", 4.0f},
            {"autoLoop8BeatInterval", 8.0f},        {"autoLoop16BeatInterval", 16.0f},   {"autoLoop32BeatInterval", 32.0f},
        };
        // The lambda captures nothing, so the pad's index travels as the entry's argument and the
        // length is read from the static array when the key fires. Reordering the array is
        // harmless, since key and length share a row.
        for (int i = 0; i < static_cast<int>(std::size(kAutoLoopPads)); ++i)
            t.add(kAutoLoopPads[i].key, [](Node& n, double v, int a) { n.setAutoLoopWithBeatInterval(kAutoLoopPads[a].beats, v); }, i);
        t.addFamily("beatSlice%d", 1, 4, [](Node& n, double v, int c) { n.setBeatSlice(c, v); });
        t.add("skipBackward", [](Node& n, double v, int) { n.skip(v, -1.0f); });
        t.add("skipForward", [](Node& n, double v, int) { n.skip(v, 1.0f); });
        t.add("skipBackwardFast", [](Node& n, double v, int) { n.skipFast(v, -1.0f); });
        t.add("skipForwardFast", [](Node& n, double v, int) { n.skipFast(v, 1.0f); });
        static constexpr Pad kSkipKeys[] = {{"0125", 0.125f}, {"025", 0.25f}, {"05", 0.5f}, {"1", 1.0f}, {"2", 2.0f}, {"4", 4.0f}};
        // Builds keys such as "skipBackward0125Beats" and "skipForward4Beats" from the digits in
        // the first column. The length comes from the second column, not from the text.
        for (int i = 0; i < static_cast<int>(std::size(kSkipKeys)); ++i) {
            t.add(std::string("skipBackward") + kSkipKeys[i].key + "Beats", [](Node& n, double v, int a) { n.skipWithBeats(v, -1.0f, kSkipKeys[a].beats); }, i);
            t.add(std::string("skipForward") + kSkipKeys[i].key + "Beats", [](Node& n, double v, int a) { n.skipWithBeats(v, 1.0f, kSkipKeys[a].beats); }, i);
        }
        // One step is one beat of the song, and the sign gives the direction: -3 at 120 BPM skips
        // 1.5 seconds back. Without a song a beat has no length, so nothing happens.
        t.add("skipRotary", [](Node& n, double v, int) {
            if (const auto s = n.song()) n.skipWithDelta(static_cast<float>(static_cast<int>(v)) * s->durationOfBeat());
        });
        t.add("skipDurationDown", [](Node& n, double v, int) {
            n.repeatWhileHeld("skipDuration", v, 0.5, [&n] {
                n.turntable().setSkippingBeatInterval(0.5f * n.turntable().skippingBeatInterval());
                return true;
            });
        });
        t.add("skipDurationUp", [](Node& n, double v, int) {
            n.repeatWhileHeld("skipDuration", v, 2.0, [&n] {
                n.turntable().setSkippingBeatInterval(2.0f * n.turntable().skippingBeatInterval());
                return true;
            });
        });
        // Tempo, key and sync.
        t.add("speed", [](Node& n, double v, int) { n.speed(v); });
        t.add("speedRelative", [](Node& n, double v, int) { n.speedRelative(v); });
        // Sync is cancelled on the press and on the release, before the tempo is stepped, so the
        // manual change is made on a deck that is out of sync.
        t.add("speedPlus", [](Node& n, double v, int) {
            n.cancelSync();
            n.stepEffectWhileHeld("tempo", v, 0.002f);
        });
        t.add("speedMinus", [](Node& n, double v, int) {
            n.cancelSync();
            n.stepEffectWhileHeld("tempo", v, -0.002f);
        });
        t.add("resetSpeed", [](Node& n, double v, int) { n.resetSpeed(v); });
        t.add("bpmSync", [](Node& n, double v, int) { n.bpmSync(v); });
        // A press on the deck that is already master passes null, which leaves the model without a
        // chosen master.
        t.add("turntableIsSyncMaster", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            n.m_model.setMasterSyncTurntable(n.turntable().isSyncMaster() ? nullptr : n.m_turntable);
        });
        t.add("key", [](Node& n, double v, int) {
            if (isPress(v) && QBDeviceInfo::supportsKeyLock()) n.turntable().setPreservesPitch(!n.turntable().preservesPitch());
        });
        t.add("matchKey", [](Node& n, double v, int) { n.matchKey(v); });
        t.add("pitchOnOff", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (const auto pitch = n.effect("pitch")) pitch->setIsEnabled(!pitch->isEnabled());
        });
        t.add("pitch", [](Node& n, double v, int) {
            if (const auto pitch = n.effect("pitch")) pitch->setCurrentValue(DJMidiModelUtilities::valueToPitchInterval(static_cast<float>(v)));
        });
        t.add("pitchPlus", [](Node& n, double v, int) { n.stepEffectWhileHeld("pitch", v, 1.0f); });
        t.add("pitchMinus", [](Node& n, double v, int) { n.stepEffectWhileHeld("pitch", v, -1.0f); });
        t.add("resetPitch", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (const auto pitch = n.effect("pitch")) pitch->reset();
        });
        t.add("pitchBendPlus", [](Node& n, double v, int) { n.pitchBend(true, v); });
        t.add("pitchBendMinus", [](Node& n, double v, int) { n.pitchBend(false, v); });
        t.add("backspin", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().spinInDirectionReverse(true, false);
        });
        t.add("forwardspin", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().spinInDirectionReverse(false, false);
        });
        t.add("backspinTransitionEffect", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().spinInDirectionReverse(true, true);
        });
        // Toggles playback with a long ramp, so the same key brakes a running deck and starts a
        // stopped one. It needs a song that has loaded successfully.
        t.add("brakeTransitionEffect", [](Node& n, double v, int) {
            const auto song = n.song();
            if (isPress(v) && song && song->loadingSuccess())
                n.turntable().setIsPlayingRamped(!n.turntable().isPlaying(), 3.6f);
        });
        // Equaliser, gain, pan and filter.
        t.add("lowEQ", [](Node& n, double v, int) {
            if (const auto e = n.effect("lowEQ")) e->setCurrentValue(DJMidiModelUtilities::valueToEQInterval(static_cast<float>(v), n.m_model));
        });
        t.add("midEQ", [](Node& n, double v, int) {
            if (const auto e = n.effect("midEQ")) e->setCurrentValue(DJMidiModelUtilities::valueToEQInterval(static_cast<float>(v), n.m_model));
        });
        t.add("highEQ", [](Node& n, double v, int) {
            if (const auto e = n.effect("highEQ")) e->setCurrentValue(DJMidiModelUtilities::valueToEQInterval(static_cast<float>(v), n.m_model));
        });
        t.add("gain", [](Node& n, double v, int) {
            if (const auto e = n.effect("gain")) e->setCurrentValue(DJMidiModelUtilities::valueToGainInterval(static_cast<float>(v)));
        });
        t.add("pan", [](Node& n, double v, int) {
            if (const auto e = n.effect("pan")) e->setCurrentValue(DJMidiModelUtilities::valueToPanInterval(static_cast<float>(v)));
        });
        t.add("filter", [](Node& n, double v, int) { n.filter(v); });
        // Gives six effects their stepping and reset keys, such as "gainPlus", "gainMinus" and
        // "resetGain". Kill keys go to the first three entries only, so the equaliser bands must
        // stay at the front of kSteppedEffects.
        for (int i = 0; i < 6; ++i) {
            const std::string name = kSteppedEffects[i];
            t.add(name + "Plus", [](Node& n, double v, int a) { n.stepEffectWhileHeld(kSteppedEffects[a], v, 0.2f); }, i);
            t.add(name + "Minus", [](Node& n, double v, int a) { n.stepEffectWhileHeld(kSteppedEffects[a], v, -0.2f); }, i);
            t.add("reset" + withCapitalInitial(name), [](Node& n, double v, int a) {
                if (!isPress(v)) return;
                if (const auto e = n.effect(kSteppedEffects[a])) e->reset();
            }, i);
            if (i < 3) t.add(name + "Kill", [](Node& n, double v, int a) { n.setKillValue(v, kSteppedEffects[a]); }, i);
        }
        t.add("resetAllEffects", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().resetAll();
        });
        // Bounce loops, slicer and the slice tool.
        static constexpr Pad kBounceLoopPads[] = {
            {"bounceLoop00625BeatInterval", 0.0625f}, {"bounceLoop0125BeatInterval", 0.125f}, {"bounceLoop025BeatInterval", 0.25f},
            {"bounceLoop05BeatInterval", 0.5f},       {"bounceLoop1BeatInterval", 1.0f},      {"bounceLoop2BeatInterval", 2.0f},
            {"bounceLoop4BeatInterval", 4.0f},        {"bounceLoop8BeatInterval", 8.0f},
        };
        for (int i = 0; i < static_cast<int>(std::size(kBounceLoopPads)); ++i)
            t.add(kBounceLoopPads[i].key, [](Node& n, double v, int a) { n.setBounceLoopWithBeatInterval(kBounceLoopPads[a].beats, v); }, i);
        t.add("bounceLoopEnabled", [](Node& n, double v, int) { n.bounceLoopPad(v); });
        t.add("bounceLoopRotary", [](Node& n, double v, int) { n.bounceLoopRotary(v); });
        t.addFamily("slicer4Slice%d", 1, 4, [](Node& n, double v, int c) { n.setSlicer(4, c, v); });
        t.addFamily("slicer8Slice%d", 1, 8, [](Node& n, double v, int c) { n.setSlicer(8, c, v); });
        t.add("slicerLoopModeToggle", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().setSlicerLoopMode(!n.turntable().slicerLoopMode());
        });
        t.add("slice025BeatInterval", [](Node& n, double v, int) { n.setSliceBeatInterval(0.25f, v); });
        t.add("slice05BeatInterval", [](Node& n, double v, int) { n.setSliceBeatInterval(0.5f, v); });
        // The beat grid.
        t.add("bpmHalf", [](Node& n, double v, int) {
            if (isPress(v)) DJBpmSavingUtils::scaleBpmOfTurntableWithFactor(n.turntable(), 0.5f, DJUserDataLibrary::sharedUserDataLibrary());
        });
        t.add("bpmDouble", [](Node& n, double v, int) {
            if (isPress(v)) DJBpmSavingUtils::scaleBpmOfTurntableWithFactor(n.turntable(), 2.0f, DJUserDataLibrary::sharedUserDataLibrary());
        });
        t.add("bpmRestoreAnalyzed", [](Node& n, double v, int) {
            if (isPress(v)) DJBpmSavingUtils::restoreAnaylzedBpmOfTuntable(n.turntable(), DJUserDataLibrary::sharedUserDataLibrary());
        });
        t.add("downBeat", [](Node& n, double v, int) {
            if (isPress(v)) DJBpmSavingUtils::setDownBeatForTurntable(n.turntable(), DJUserDataLibrary::sharedUserDataLibrary());
        });
        // Acts on the value 0, so it is the release of the button that restores the downbeat, not
        // the press.
        t.add("downBeatRestoreAnalyzed", [](Node& n, double v, int) {
            if (v == 0.0) DJBpmSavingUtils::restoreAnalyzedDownBeatOfTuntable(n.turntable(), DJUserDataLibrary::sharedUserDataLibrary());
        });
        t.add("beatShiftLeft", [](Node& n, double v, int) { n.beatShift(v, -1.0f); });
        t.add("beatShiftRight", [](Node& n, double v, int) { n.beatShift(v, 1.0f); });
        t.add("bpmTap", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().turntableBPMTapper()->setTap(n.turntable().currentAudioTime());
        });
        t.add("applyBpmTap", [](Node& n, double v, int) {
            if (v != 0.0) return;
            n.song()->setBpmIsPrecise(false);
            DJBpmSavingUtils::updateBeatGridForTurntableWithDownBeat(n.turntable(), std::nullopt, DJUserDataLibrary::sharedUserDataLibrary());
            n.turntable().turntableBPMTapper()->setCanApplyTaps(false);
        });
        t.add("pitchWetDry", [](Node&, double, int) { platform::log("setPitchWetDry is obsoslete"); });
        // Transitions and reverse effects.
        t.add("echoTransitionEffect", [](Node& n, double v, int) {
            if (isPress(v)) DJEchoTransition::applyEchoTransitionFxOnTurntable(n.turntable(), true);
        });
        t.add("censor", [](Node& n, double v, int) { n.censor(v); });
        t.add("reverseHold", [](Node& n, double v, int) { n.reverseHold(v); });
        t.add("reverseCensorConsideringPlaystate", [](Node& n, double v, int) { n.reverseCensorConsideringPlayState(v); });
        t.add("slowmo", [](Node& n, double v, int) { n.slowmo(v); });
        // Effect slots.
        t.addFamily("fx%dSelectNext", 1, 3, [](Node& n, double v, int c) { n.setFxSelectNext(v, c); });
        t.addFamily("fx%dSelectPrev", 1, 3, [](Node& n, double v, int c) {
            if (!isPress(v)) return;
            if (const auto fx = n.fxSlot(c)) fx->prevType();
        });
        t.addFamily("fx%dSelectRotary", 1, 3, [](Node& n, double v, int c) { n.setFxSelectRotary(v, c); });
        t.addFamily("fx%dEnabled", 1, 3, [](Node& n, double v, int c) { n.setFxEnabled(v, c); });
        t.addFamily("fx%dEnabledHold", 1, 3, [](Node& n, double v, int c) { n.setFxEnabledHold(v, c); });
        t.addFamily("fx%dEnabledPad", 1, 3, [](Node& n, double v, int c) { n.setFxEnabledPad(v, c); });
        t.addFamily("fx%dParameterValue", 1, 3, [](Node& n, double v, int c) {
            if (const auto fx = n.fxSlot(c)) fx->setParameterValue(DJMidiModelUtilities::valueToStandardInterval(static_cast<float>(v)));
        });
        // A press puts the parameter at its default while the slot is on, but at 0 while it is
        // off.
        t.addFamily("fx%dParameterDefaultValue", 1, 3, [](Node& n, double v, int c) {
            const auto fx = n.fxSlot(c);
            if (isPress(v) && fx) fx->setParameterValue(fx->enabled() ? fx->defaultParameterValue() : 0.0f);
        });
        t.addFamily("fx%dWetDryValue", 1, 3, [](Node& n, double v, int c) {
            if (const auto fx = n.fxSlot(c)) fx->setWetDryValue(DJMidiModelUtilities::valueToStandardInterval(static_cast<float>(v)));
        });
        t.add("fxActive", [](Node& n, double v, int) { n.fxActive(v); });
        // Instant effects and filter sweeps.
        t.add("fxBounceFlanger", [](Node& n, double v, int) { n.instantEffect(v, "BCFlanger", 0.0f, 1.0f); });
        t.add("fxBounceBitCrusher", [](Node& n, double v, int) { n.instantEffect(v, "SVSampleRateReducer", 0.75f, 1.0f); });
        t.add("fxBounceGate", [](Node& n, double v, int) { n.instantEffect(v, "SVTempoGate", 0.6f, 1.0f); });
        t.add("fxBounceEcho", [](Node& n, double v, int) { n.bounceEcho(v); });
        t.add("fxBounceEchoExtreme", [](Node& n, double v, int) { n.bounceEchoExtreme(v); });
        // Both parts get the press and the release, so reverse playback and echo begin together.
        // On release the deck goes forward at once, while the echo sounds for one more beat.
        t.add("fxBounceEchoCensor", [](Node& n, double v, int) {
            n.censor(v);
            n.bounceEcho(v);
        });
        t.add("fxBounceLowPass", [](Node& n, double v, int) { n.bounceFilter(v, false); });
        t.add("fxBounceHighPass", [](Node& n, double v, int) { n.bounceFilter(v, true); });
        // Makes a toggle out of a hold key by sending bounceFilter a press value of 127 or a
        // release value of 0, depending on whether the filter is on now.
        t.add("fxLowPassOnOff", [](Node& n, double v, int) {
            if (isPress(v)) n.bounceFilter(n.turntable().lowPassEnabled() ? 0.0 : 127.0, false);
        });
        t.add("fxHighPassOnOff", [](Node& n, double v, int) {
            if (isPress(v)) n.bounceFilter(n.turntable().highPassEnabled() ? 0.0 : 127.0, true);
        });
        t.add("fxBounceLowPassEcho", [](Node& n, double v, int) {
            n.bounceFilter(v, false);
            n.bounceEcho(v);
        });
        t.add("fxBounceHighPassEcho", [](Node& n, double v, int) {
            n.bounceFilter(v, true);
            n.bounceEcho(v);
        });
        t.add("recordSample", [](Node& n, double v, int) { n.recordSample(v); });
        // Jog and slip modes.
        t.add("jogSeekMode", [](Node& n, double v, int) { n.setJogSeekMode(v); });
        t.add("jogSeekModeToggle", [](Node& n, double v, int) {
            if (isPress(v)) n.setJogSeekMode(n.turntable().jogSeekMode() ? 0.0 : 127.0);
        });
        // The modes set by value are on at exactly 127 and off at anything else, so a knob that
        // sends values in between keeps them off.
        t.add("jogSeekPitchBendMode", [](Node& n, double v, int) { n.m_jogSeekPitchBendMode = v == 127.0; });
        t.add("jogPitchBendMode", [](Node& n, double v, int) { n.turntable().setJogPitchBendMode(v == 127.0); });
        t.add("jogPitchBendModeToggle", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().setJogPitchBendMode(!n.turntable().jogPitchBendMode());
        });
        t.add("deckSlip", [](Node& n, double v, int) { n.setDeckSlip(v); });
        // Switching on touches deck slip alone, but switching off clears wave slip as well.
        // "waveSlipToggle" mirrors this, so after either toggle goes off neither mode is left on.
        t.add("deckSlipToggle", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (!n.turntable().deckSlip()) {
                n.setDeckSlip(127.0);
                return;
            }
            n.setDeckSlip(0.0);
            n.setWaveSlip(0.0);
        });
        t.add("waveSlip", [](Node& n, double v, int) { n.setWaveSlip(v); });
        t.add("waveSlipToggle", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            const auto state = n.turntable().view()->state();
            if (!state || !state->waveSlip()) {
                n.setWaveSlip(127.0);
                return;
            }
            n.setWaveSlip(0.0);
            n.setDeckSlip(0.0);
        });
        // Views and tools.
        t.add("toggleWaveformAlternateMode", [](Node& n, double v, int) {
            if (QBMidiModel* parent = n.parentMidiModel()) parent->setControlValue(v, "application.toggleWaveformZoomed");
        });
        t.add("waveSlice", [](Node& n, double v, int) {
            if (const auto state = n.turntable().view()->state()) state->setWaveSlice(v == 127.0);
        });
        t.add("toggleWaveSlice", [](Node& n, double v, int) {
            const auto state = n.turntable().view()->state();
            if (isPress(v) && state) state->setWaveSlice(!state->waveSlice());
        });
        t.add("jogwheelSlice", [](Node& n, double v, int) {
            if (const auto state = n.turntable().view()->state()) state->setJogwheelSlice(v == 127.0);
        });
        t.add("toggleTimeDisplay", [](Node& n, double v, int) {
            const auto display = n.turntable().display();
            if (isPress(v) && display) display->setShowElapsedTime(!display->showElapsedTime());
        });
        t.add("toggleShowTools", [](Node& n, double v, int) {
            const auto state = n.turntable().view()->state();
            if (v == 0.0 && state) state->setShowTools(!state->showTools());
        });
        t.add("selectTool", [](Node& n, double v, int) {
            if (const auto state = n.turntable().view()->state()) state->setSelectedTool(limitedSelection(v, TurntableViewState::selectedToolMaxValue()));
        });
        t.add("selectEffectsTool", [](Node& n, double v, int) {
            if (const auto state = n.turntable().view()->state())
                state->setSelectedEffectsTool(limitedSelection(v, TurntableViewState::selectedEffectsToolMaxValue()));
        });
        t.add("selectLoopingTool", [](Node& n, double v, int) {
            if (const auto state = n.turntable().view()->state())
                state->setSelectedLoopingTool(limitedSelection(v, TurntableViewState::selectedLoopingToolMaxValue()));
        });
        t.add("toggleVideoSizeToFit", [](Node& n, double v, int) {
            const auto video = n.turntable().video();
            if (isPress(v) && video) video->setSizeToFit(!video->sizeToFit());
        });
        t.add("visualizerNext", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().video()->nextVisualizer();
        });
        t.add("visualizerPrev", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().video()->prevVisualizer();
        });
        // The sign picks the loop: 3 steps forward three times, -2 steps back twice, and 0 runs
        // neither.
        t.add("visualizerRotary", [](Node& n, double v, int) {
            const auto video = n.turntable().video();
            for (int step = static_cast<int>(v); step > 0; --step) video->nextVisualizer();
            for (int step = static_cast<int>(v); step < 0; ++step) video->prevVisualizer();
        });
        // The deck and loading.
        t.add("copyTable", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (const auto other = n.m_model.otherTurntableTo(n.m_turntable.get())) QBTurntableCopy::copyTurntableToTurntable(n.turntable(), *other);
        });
        t.add("unload", [](Node& n, double v, int) {
            if (isPress(v)) n.turntable().unload();
        });
        // The library belongs to the parent model, so a node without a parent cannot load. The
        // value is passed on unfiltered, and this deck is named as the target.
        t.add("loadTrack", [](Node& n, double v, int) {
            if (QBMidiModel* parent = n.parentMidiModel()) parent->musicLibrary().load(v, n.m_turntable.get());
        });
        t.add("loadNextTrack", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (const auto automix = QBAutomixController::sharedInstance()) automix->loadNextTrackFromLoadingSourceOnTurntable(n.turntable());
        });
        t.add("loadPreviousTrack", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            if (const auto automix = QBAutomixController::sharedInstance()) automix->loadPreviousTrackFromLoadingSourceOnTurntable(n.turntable());
        });
        return t;
    }();
    return keys;
}

QBMidiTurntable::QBMidiTurntable(QBMidiModel* parent, DJModel& model, Turntable& turntable, platform::ValueDictionary userInfo)
    : QBMidiModelNode(parent), m_model(model), m_turntable(&turntable), m_userInfo(std::move(userInfo))
{
    // A new song cancels every held-key repeat and delayed action of the old one.
    m_loadingObservation = turntable.observe("song.loadingSuccess", platform::Observe::none,
                                             [this](const platform::Change&) { cancelAllTimers(); });
    // The initial option delivers the stored setting during construction, and later changes
    // follow. A missing setting leaves the flag as it is. The key "jogSeekPitchBendMode" writes
    // the same flag, so whichever came last counts.
    m_jogSeekPitchBendObservation = platform::Defaults::standard().observe(
        "DJMidiJogSeekPitchBendMode", platform::Observe::newValue | platform::Observe::initial, [this](const platform::Change& change) {
            if (!change.newValue.isNoneOrNull()) m_jogSeekPitchBendMode = change.newValue.toBool();
        });
}

QBMidiTurntable::~QBMidiTurntable()
{
    // Slip is a state of the deck, which can outlive this node, so it is switched off here and
    // does not stay on after its controller has gone.
    m_turntable->setDeckSlip(false);
}

std::int32_t QBMidiTurntable::turntableNumber() const
{
    return m_turntable->turntableNumber();
}

QBScratchingController& QBMidiTurntable::scratchingController()
{
    // Made on first use and kept, so scratching and bending share one controller and its state. It
    // reaches the deck through an adapter and gets the user info as its settings.
    if (!m_scratchingController) {
        const auto named = m_userInfo.find("scratchingControllerClass");
        // The class comes from data: only the one controller class may be named.
        if (named != m_userInfo.end() && named->second.toString() != kDefaultScratchingControllerClass)
            platform::log("Warning: unknown scratching controller class %@; using %@", named->second.toString(),
                          std::string(kDefaultScratchingControllerClass));
        auto adapter = platform::make<DJScratchableTurntable>(*m_turntable);
        m_scratchingController = platform::make<QBScratchingSecondOrderController>(std::move(adapter), m_userInfo);
    }
    return *m_scratchingController;
}

std::vector<std::string> QBMidiTurntable::controlKeys() const
{
    return {table().names().begin(), table().names().end()};
}

bool QBMidiTurntable::performControlKey(std::string_view key, double value)
{
    // An unknown key gives false and changes nothing. For a known key the result is true even if
    // its entry ignored the value, as a press key does with a release.
    const Table::Entry* entry = table().find(key);
    if (!entry) return false;
    entry->set(*this, value, entry->argument);
    return true;
}

platform::Ref<Song> QBMidiTurntable::song() const
{
    return m_turntable->song();
}

platform::Ref<Effect> QBMidiTurntable::effect(const std::string& name) const
{
    return m_turntable->effect(name);
}

// Cue numbering ----------------------------------------------------------------------------

float QBMidiTurntable::cuePointPosition(std::int32_t number) const
{
    // Without a song the position reads as 0, so callers that need to tell "no song" from "at the
    // start" must check song() themselves.
    const auto s = song();
    if (!s) return 0.0f;
    if (number == 0) return s->songStart();
    if (number == 9) return s->songEnd();
    return s->cuePoint(number);
}

void QBMidiTurntable::setCuePointPosition(std::int32_t number, float seconds)
{
    const auto s = song();
    // Writing without a song is silently dropped, which lets a delayed cue reset run after the
    // song has gone.
    if (!s) return;
    if (number == 0) s->setSongStart(seconds);
    else if (number == 9) s->setSongEnd(seconds);
    else s->setCuePoint(number, seconds);
}

float QBMidiTurntable::cuePointResetPosition(std::int32_t number) const
{
    // The value that counts as "not set": the default start for 0, the default end for 9 and 0
    // seconds for the numbered cues.
    const auto s = song();
    if (number == 0) return Song::defaultSongStart();
    if (number == 9) return s ? s->defaultSongEnd() : 0.0f;
    return 0.0f;
}

bool QBMidiTurntable::isCuePointSet(std::int32_t number) const
{
    // Compares exactly, so a cue placed right on its reset position reads as not set: cue 3 stored
    // at 0 seconds cannot be told from an empty one.
    return cuePointPosition(number) != cuePointResetPosition(number);
}

bool QBMidiTurntable::isOutPointSet(std::int32_t number) const
{
    const auto s = song();
    // Out points exist for cues 1 to 3, and a value of 0 means none. The number is checked first
    // so the song is not asked about other cues.
    return s && number >= 1 && number <= 3 && s->outPoint(number) > 0.0f;
}

bool QBMidiTurntable::holdingCuePauseExcept(std::int32_t number) const
{
    // Number 0 is a cue too, so a caller that wants to know about any held cue passes -1, which
    // excludes none.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_holdingCuePause.size()); ++i)
        if (i != number && m_holdingCuePause[static_cast<std::size_t>(i)]) return true;
    return false;
}

// Shared operations --------------------------------------------------------------------------

float QBMidiTurntable::closestOnsetMaxDelta()
{
    // Picks between onset and beat, then drops the pick if it lies over 0.2 seconds away. At 10.00
    // with an onset at 10.08 and a beat at 10.12, the two are within 0.05 of each other, so the
    // beat wins. With the onset at 10.25 and the beat at 10.32 the onset is chosen, but it is too
    // far off and the result is 10.00.
    const double onset = TurntableBeatNavigation::closestOnset(*m_turntable);
    const double beat = TurntableBeatNavigation::closestBeat(*m_turntable);
    const double now = m_turntable->currentAudioTime();
    const double chosen = (std::fabs(now - beat) < std::fabs(now - onset) || std::fabs(onset - beat) < 0.05) ? beat : onset;
    return static_cast<float>(std::fabs(chosen - now) > 0.2 ? now : chosen);
}

void QBMidiTurntable::enterSlipMode()
{
    // Slip starts only on a deck that is playing with deck slip on, so callers must enter it
    // before they pause or reverse the deck.
    if (m_turntable->deckSlip() && m_turntable->isPlaying()) m_turntable->setSlipMode(true);
}

void QBMidiTurntable::exitSlipMode()
{
    if (m_turntable->slipMode()) m_turntable->setSlipMode(false);
}

void QBMidiTurntable::startTemporaryPlayback()
{
    // Marks playback that lasts as long as a cue is held. A press of play while it runs clears the
    // mark in playPause, which makes the playback permanent.
    m_turntable->setIsPlaying(true);
    m_turntable->setPlayingIsTemporary(true);
}

void QBMidiTurntable::stepEffectWhileHeld(const std::string& name, double value, float delta)
{
    // Steps are limited to the effect's range. With a maximum of 1.0, a step of 0.2 from 0.9 gives
    // 1.0; the next step changes nothing and returns false, which tells the repeat that there is
    // no more to do.
    repeatWhileHeld(name, value, delta, [this, name, delta] {
        const auto e = effect(name);
        if (!e) return false;
        const float current = e->currentValue();
        const float next = std::max(std::min(current + delta, e->maxValue()), e->minValue());
        if (next == current) return false;
        e->setCurrentValue(next);
        return true;
    });
}

void QBMidiTurntable::cancelSync()
{
    // The shared controller may not exist, in which case there is no sync to cancel.
    if (const auto sync = DJSyncController::sharedSyncController()) sync->cancelSync(*m_turntable);
}

// Transport ------------------------------------------------------------------------------------

void QBMidiTurntable::playPause(double value)
{
    if (!isPress(value)) return;
    Turntable& deck = *m_turntable;
    // Kept from before the toggle, since both slip decisions below depend on what the deck was
    // doing when the key was pressed.
    const bool wasPlaying = deck.isPlaying();
    // Tells the release of a held cue, slice or bounce that the user asked for playback, so it
    // must not stop the deck. The next such press clears it.
    m_playPressedWhileCuePause = true;
    if (wasPlaying) deck.setPlayingIsTemporary(false);
    // A held cue, slice or bounce preview becomes real playback; the release then keeps it.
    if (holdingCuePauseExcept(-1) || m_holdBeatSlicePause || holdingSlicePause() || m_bounceLoopInitiatedPlaying) return;
    // Slip is entered before the pause and left after the restart, so a pause with deck slip on
    // stays in slip mode throughout. The restart out of slip uses a ramp of 0, so the deck takes
    // up at once.
    if (wasPlaying) enterSlipMode();
    if (!deck.slipMode() || deck.isPlaying()) deck.setIsPlayingRamped(!deck.isPlaying());
    else deck.setIsPlayingRamped(true, 0.0f);
    if (!wasPlaying) exitSlipMode();
    // After a pause the cue button may set a new cue at the stopped position instead of jumping to
    // the old one; see cueButton.
    if (!deck.isPlaying()) deck.setIsTraditionalCueSettable(true);
}

void QBMidiTurntable::jumpToCuePoint(std::int32_t number, bool shiftLoopRegion)
{
    const auto s = song();
    if (!s) return;
    const float position = cuePointPosition(number);
    // A running loop moves along with the jump, or the deck would land outside it. A loop from 8
    // to 12 seconds and a cue at 20 give 20 to 24, or 16 to 20 in reverse, where the cue becomes
    // the end. If the moved loop does not fit into the song, it stays where it is and the jump
    // still happens.
    if (shiftLoopRegion && m_turntable->looping()) {
        const float length = s->loopEnd() - s->loopStart();
        const bool backwards = m_turntable->reverse();
        const float start = backwards ? position - length : position;
        const float end = backwards ? position : position + length;
        if (end <= s->duration() && start >= 0.0f && start < end) {
            s->setLoopStart(start);
            s->setLoopEnd(end);
        }
    }
    // No seek when the deck already stands on the cue.
    if (m_turntable->currentAudioTime() != position) m_turntable->setStartPosition(position);
}

void QBMidiTurntable::jumpToCuePointConsideringPlayState(std::int32_t number, bool keyDown, bool shiftLoopRegion)
{
    // The number indexes the hold flags below, so an invalid one must stop here.
    if (!isValidCueNumber(number)) {
        platform::log("Error: invalid cue point number %d", number);
        return;
    }
    Turntable& deck = *m_turntable;
    if (keyDown) {
        enterSlipMode();
        m_holdingCuePause[static_cast<std::size_t>(number)] = true;
        m_playPressedWhileCuePause = false;
        // Recorded for the first held cue only. By the time a second one is pressed, the first may
        // have started a stopped deck, and recording again would take that preview for real
        // playback.
        if (!holdingCuePauseExcept(number)) m_playingBeforeJumpToCueConsideringPlayState = deck.isPlaying();
        jumpToCuePoint(number, shiftLoopRegion);
        if (!deck.isPlaying()) startTemporaryPlayback();
        return;
    }
    exitSlipMode();
    // The deck stops and returns to the cue only if it was stopped before, play was not pressed
    // meanwhile and no other cue is held. Otherwise it plays on from where it is.
    if (!m_playingBeforeJumpToCueConsideringPlayState && !m_playPressedWhileCuePause && !holdingCuePauseExcept(number)) {
        deck.setIsPlaying(false);
        deck.setStartPosition(cuePointPosition(number));
    }
    m_holdingCuePause[static_cast<std::size_t>(number)] = false;
}

void QBMidiTurntable::cuePause(std::int32_t number, double value)
{
    Turntable& deck = *m_turntable;
    // Unlike jumpToCuePointConsideringPlayState, this does not record whether the deck was
    // playing: a release stops the deck on the cue even if it ran before, unless play was pressed
    // during the hold.
    if (isPress(value)) {
        m_holdingCuePause[static_cast<std::size_t>(number)] = true;
        m_playPressedWhileCuePause = false;
        jumpToCuePoint(number, true);
        if (!deck.isPlaying()) startTemporaryPlayback();
        return;
    }
    if (!m_playPressedWhileCuePause) {
        deck.setIsPlaying(false);
        deck.setStartPosition(cuePointPosition(number));
    }
    m_holdingCuePause[static_cast<std::size_t>(number)] = false;
}

void QBMidiTurntable::cueAndPlay(std::int32_t number, double value)
{
    if (!isPress(value)) return;
    jumpToCuePoint(number, true);
    if (!m_turntable->isPlaying()) m_turntable->setIsPlaying(true);
}

void QBMidiTurntable::setCuePoint(std::int32_t number, double keyDownValue)
{
    // Each cue has a timer of its own, so holding one pad does not disturb the pending reset of
    // another. The release cancels it, which keeps the cue that was just set.
    const std::string timerKey = "setCuePoint" + std::to_string(number);
    if (!isPress(keyDownValue)) {
        cancelTimer(timerKey);
        return;
    }
    // Held for a second, the button gives the cue back its reset position.
    scheduleOnce(timerKey, kCueResetDelay, [this, number] { setCuePointPosition(number, cuePointResetPosition(number)); });
    const bool aligning = platform::Defaults::standard().boolForKey("DJAlignCuePointsToOnsets");
    // Snapping applies to a playing deck with the setting on. On a stopped deck the exact position
    // is taken, since the user has placed it there.
    setCuePointPosition(number, m_turntable->isPlaying() && aligning ? closestOnsetMaxDelta() : m_turntable->currentAudioTime());
}

void QBMidiTurntable::setCuePoint(std::int32_t number)
{
    // Sends the press and its release at once, because the press alone would leave the reset timer
    // running and the cue would be lost again a second later.
    setCuePoint(number, 127.0);
    setCuePoint(number, 0.0);
}

void QBMidiTurntable::clearCuePoints(std::int32_t number)
{
    // The out point goes first, because clearOutPoints compares the cue with the loop's start to
    // see whether this region is the running loop. With the cue already reset, that test would
    // fail.
    if (number >= 1 && number <= 3) clearOutPoints(number);
    setCuePointPosition(number, cuePointResetPosition(number));
}

void QBMidiTurntable::clearOutPoints(std::int32_t number)
{
    if (number < 1 || number > 3) {
        platform::log("Warning: out point number beyond bounds: %i", number);
        return;
    }
    const auto s = song();
    if (!s) return;
    // Tells by exact equality whether the loop region is the cue's own. If so, looping ends and
    // the earlier auto loop length comes back; any other loop is left alone.
    const bool regionIsLoop = s->cuePoint(number) == s->loopStart() && s->outPoint(number) == s->loopEnd();
    if (regionIsLoop) {
        m_turntable->setLooping(false);
        m_turntable->setPositionOffset(0.0f);
        if (m_cachedAutoLoopInterval > 0.0f) m_turntable->setAutoLoopBeatInterval(m_cachedAutoLoopInterval);
    }
    s->setOutPoint(number, 0.0f);
    s->setCueRegionActive(number, false);
}

void QBMidiTurntable::setCueOrJumpIfAlreadySet(std::int32_t number, bool keyDown)
{
    // The release takes the common path, whether the press set the cue or jumped to it. That works
    // because the setting branch below fills in the same hold flags.
    if (!keyDown) {
        jumpToCuePointConsideringPlayState(number, false, false);
        return;
    }
    // First press: the cue is set where the deck is, and the deck is not moved or started. The
    // flags are set by hand because the jump that normally sets them is skipped.
    if (!isCuePointSet(number)) {
        setCuePoint(number);
        m_holdingCuePause[static_cast<std::size_t>(number)] = true;
        m_playPressedWhileCuePause = false;
        if (!holdingCuePauseExcept(number)) m_playingBeforeJumpToCueConsideringPlayState = m_turntable->isPlaying();
        return;
    }
    // The loop is not shifted with this jump, since an active cue region replaces it right after.
    jumpToCuePointConsideringPlayState(number, true, false);
    const auto s = song();
    if (!s || number < 1 || number > 3 || !isOutPointSet(number) || !s->cueRegionActive(number)) return;
    s->setLoopStart(s->cuePoint(number));
    s->setLoopEnd(s->outPoint(number));
    m_turntable->setLooping(s->cueRegionActive(number));
    m_turntable->setPositionOffset(0.0f);
    const float beat = s->durationOfBeat();
    // Shows the region's length as the auto loop length, without rounding: 2 seconds at 120 BPM
    // are 4 beats. The check avoids a division by 0 for a song without a tempo.
    if (beat > 0.0f) m_turntable->setAutoLoopBeatInterval(std::fabs(s->loopEnd() - s->loopStart()) / beat);
}

void QBMidiTurntable::cueButton(double value)
{
    Turntable& deck = *m_turntable;
    // A press has three outcomes. A playing deck stops and returns to the cue. A stopped deck that
    // was just paused, or one with a hand on the platter, gets a new cue here. Otherwise the deck
    // jumps to the cue and plays for as long as the button is held.
    if (isPress(value)) {
        m_holdingCuePause[0] = true;
        m_playPressedWhileCuePause = false;
        if (deck.isPlaying() && !deck.isHandOnTurntable()) {
            deck.setIsPlaying(false);
            jumpToCuePoint(0);
        } else if (deck.isTraditionalCueSettable() || deck.isHandOnTurntable()) {
            // Setting a cue starts no preview, so the hold flag is taken back; left on, it would
            // make playPause think a cue was being held.
            m_holdingCuePause[0] = false;
            setCuePoint(0);
            deck.setIsTraditionalCueSettable(false);
        } else {
            jumpToCuePoint(0);
            if (!deck.isPlaying()) startTemporaryPlayback();
        }
        return;
    }
    m_holdingCuePause[0] = false;
    // Ends the preview with the deck back on the cue. If play was pressed during the hold, the
    // deck plays on.
    if (deck.isPlaying() && !m_playPressedWhileCuePause) {
        deck.setIsPlaying(false);
        jumpToCuePoint(0);
    }
}

void QBMidiTurntable::cuePlay(double value)
{
    Turntable& deck = *m_turntable;
    // Playback starts on the release. The press prepares for it: a playing deck stops and goes
    // back to the cue, a stopped one gets its cue where it stands.
    if (!isPress(value)) {
        deck.setIsPlaying(true);
        return;
    }
    if (deck.isPlaying()) {
        deck.setIsPlaying(false);
        jumpToCuePoint(0);
    } else {
        setCuePoint(0);
    }
}

void QBMidiTurntable::reverse(double value)
{
    if (!isPress(value)) return;
    // Slip is entered before the direction changes and left after it is back to forward, so the
    // slip period covers the whole reverse passage.
    const bool on = !m_turntable->reverse();
    if (on) enterSlipMode();
    m_turntable->setReverse(on);
    if (!on) exitSlipMode();
}

void QBMidiTurntable::scrubbing(double value)
{
    // Maps 0 to 127 onto the whole song: in a song of 254 seconds, a value of 64 goes to second
    // 128.
    if (const auto s = song()) m_turntable->setStartPosition(static_cast<float>(value / 127.0 * s->duration()));
}

// Loops, slices and skipping ------------------------------------------------------------------

namespace {

// A position this close to a loop's bound is reached by a jump rather than an offset: 1,024
// samples at 44.1 kHz.
constexpr double kLoopSnapSeconds = 0.023219954648526078;
// The lower limit for loop lengths, in beats. Halving stops here: loopOut does not shorten a
// running loop that has already reached it.
constexpr float kShortestLoopBeats = 1.0f / 16.0f;

float roundedLoopBeats(float beats)
{
    // Above 4 beats the result is a multiple of 4, so 5 gives 4 and 7 gives 8. Up to 4 beats it is
    // the nearest power of two on a logarithmic scale: 3 gives 4 and 1.4 gives 1.
    if (beats > 4.0f) return 4.0f * std::rint(std::rint(beats) * 0.25f);
    return std::pow(2.0f, std::rint(std::log2(beats)));
}

}  // namespace

float QBMidiTurntable::roundLoopDurationMultiple(float beats)
{
    // The lengths 0.75 and one third are offered by the auto loop pads, so they pass unrounded.
    // The third gets a tolerance because its float is not exact. The negated test in the next line
    // also catches a value that is not a number.
    if (beats == 0.75f || std::fabs(beats - 1.0f / 3.0f) < 0.00001f) return beats;
    if (!(beats > 0.0f)) return kShortestLoopBeats;
    return std::max(roundedLoopBeats(beats), kShortestLoopBeats);
}

void QBMidiTurntable::restoreAutoLoopInterval()
{
    // The remembered length is the one the user had before a pad or a manual loop changed it. A
    // value of 0 or less means there is nothing to restore.
    if (m_cachedAutoLoopInterval > 0.0f) m_turntable->setAutoLoopBeatInterval(m_cachedAutoLoopInterval);
}

void QBMidiTurntable::changeAutoLoopBeatInterval(float beats)
{
    Turntable& deck = *m_turntable;
    const float rounded = roundLoopDurationMultiple(beats);
    const float current = deck.autoLoopBeatInterval();
    // Loops do not grow beyond 32 beats, but one that is already longer may shrink: from 64 to 48
    // is allowed, from 32 to 64 is not.
    if (rounded == current || rounded < kShortestLoopBeats || (rounded > 32.0f && rounded > current)) return;
    deck.setAutoLoopBeatInterval(rounded);
    const auto s = song();
    // Without a running loop this is the user's own choice of length, so it also becomes the
    // remembered one. With a loop running the remembered value is left alone and returns when the
    // loop ends.
    if (!deck.looping() || !s) {
        m_cachedAutoLoopInterval = rounded;
        return;
    }
    const float length = rounded * s->durationOfBeat();
    const float end = s->loopStart() + length;
    s->setLoopEnd(end);
    float position = deck.currentAudioTime();
    // A shortened loop may leave the deck past its end, so the position is moved back by whole
    // loop lengths to keep the rhythm. If a loop from 10 to 14 seconds shrinks to end at 12, a
    // deck at 13.5 goes to 11.5.
    if (length > 0.0f && position >= end) position -= length * std::ceil((position - end) / length);
    deck.setStartPosition(position);
}

void QBMidiTurntable::autoLoopOnOff(double value)
{
    if (!isPress(value)) return;
    Turntable& deck = *m_turntable;
    // Switching off also clears the position offset and gives back the auto loop length that was
    // remembered when the loop began.
    if (deck.looping()) {
        exitSlipMode();
        deck.setLooping(false);
        deck.setPositionOffset(0.0f);
        restoreAutoLoopInterval();
        return;
    }
    const auto s = song();
    if (!s) return;
    enterSlipMode();
    const float beats = deck.autoLoopBeatInterval();
    const float length = beats * s->durationOfBeat();
    // Without a tempo or with a length of 0 there is no loop to make. The negated test also covers
    // a length that is not a number.
    if (!(length > 0.0f)) return;
    const float now = deck.currentAudioTime();
    float anchor = static_cast<float>(TurntableBeatNavigation::closestBeat(deck));
    // The loop is anchored to the closest beat unless the alignment says otherwise: 1 takes the
    // snapped position, as the bounce loops ask for, and 2 the exact current one.
    if (m_loopStartAlignment == 1) anchor = closestOnsetMaxDelta();
    else if (m_loopStartAlignment == 2) anchor = now;
    float start = anchor;
    float end = anchor + length;
    float offset = 0.0f;
    float bound = end;
    // In reverse the loop lies before the anchor and the deck leaves it at its start, so that is
    // the bound to test. With an anchor at 10.00 and a length of 0.03, a deck at 9.90 lies before
    // 9.97 and is moved forward by three lengths, to 9.99.
    if (deck.reverse()) {
        start = anchor - length;
        if (start < 0.0f) return;
        end = anchor;
        if (now < start) offset = length * std::ceil((start - now) / length);
        bound = start;
    } else if (now > end) {
        // A short loop may end before the current position. With the anchor at 10.00, a length of
        // 0.03 and the deck at 10.10, three lengths are taken off and the deck continues at 10.01.
        offset = -(length * std::ceil((now - end) / length));
    }
    s->setLoopStart(start);
    s->setLoopEnd(end);
    deck.setLooping(true);
    // Close to the loop's bound the deck is placed outright, since a relative move could slip past
    // the bound. Elsewhere an offset is enough.
    if (std::fabs(now + offset - bound) < kLoopSnapSeconds) deck.setStartPosition(now + offset);
    else deck.setPositionOffset(offset);
    m_cachedAutoLoopInterval = beats;
}

void QBMidiTurntable::setAutoLoopWithBeatInterval(float beats, double keyDownValue, bool toggle)
{
    Turntable& deck = *m_turntable;
    if (isPress(keyDownValue)) {
        // Remembers which pad came last, so that in hold mode the release of an earlier pad does
        // not end the loop a later pad has taken over.
        m_lastAutoLoopBeatInterval = beats;
        if (!deck.looping()) {
            // autoLoopOnOff remembers the length it starts with, which here is the pad's. The
            // user's own length is therefore saved first and written back afterwards, so that it
            // returns when the loop ends.
            const float before = deck.autoLoopBeatInterval();
            deck.setAutoLoopBeatInterval(beats);
            autoLoopOnOff(127.0);
            m_cachedAutoLoopInterval = before;
        } else if (deck.autoLoopBeatInterval() != beats) {
            changeAutoLoopBeatInterval(beats);
        } else if (toggle) {
            autoLoopOnOff(127.0);
        }
        return;
    }
    // In hold mode the release ends the loop. It must be exactly 0, and the pad must be the last
    // one pressed.
    if (!toggle && keyDownValue == 0.0 && deck.looping() && m_lastAutoLoopBeatInterval == beats) autoLoopOnOff(127.0);
}

void QBMidiTurntable::loopIn(double value)
{
    if (!isPress(value)) return;
    Turntable& deck = *m_turntable;
    const auto s = song();
    if (!s) return;
    // With no loop running, the press only marks the start, snapped to a near onset or beat. The
    // loop begins when loopOut closes it.
    if (!deck.looping()) {
        s->setLoopStart(closestOnsetMaxDelta());
        return;
    }
    const float bpm = s->bpm();
    // Halving needs a beat length. Without a tempo the press ends the loop at the current position
    // instead and restarts it from its beginning.
    if (bpm == 0.0f) {
        s->setLoopEnd(deck.currentAudioTime());
        deck.setLooping(true);
        deck.setStartPosition(s->loopStart());
        return;
    }
    // A running loop is halved from the front: the end stays.
    const float beat = 60.0f / bpm;
    const float start = s->loopStart();
    const float end = s->loopEnd();
    // At 120 BPM a loop from 8 to 12 seconds has a half of 2 seconds, or 4 beats, so it becomes 10
    // to 12. Rounding keeps the new length on the usual beat values and above the shortest loop.
    const float half = std::max(roundLoopDurationMultiple((end - (start + (end - start) * 0.5f)) / beat), kShortestLoopBeats);
    const float newStart = end - half * beat;
    s->setLoopStart(newStart);
    if (!deck.reverse()) {
        deck.setPositionOffset(0.0f);
    } else {
        const float now = deck.currentAudioTime();
        // In reverse a deck in the part that was cut off lies beyond the new start, so it is moved
        // forward by one new length into the loop.
        const float offset = now <= newStart ? half * beat : 0.0f;
        if (std::fabs(newStart - (now + offset)) < kLoopSnapSeconds) deck.setStartPosition(now + offset);
        else deck.setPositionOffset(offset);
    }
    deck.setAutoLoopBeatInterval(half);
}

void QBMidiTurntable::loopOut(double value)
{
    if (!isPress(value)) return;
    Turntable& deck = *m_turntable;
    const auto s = song();
    if (!s) return;
    const float now = deck.currentAudioTime();
    const float loopStart = s->loopStart();
    const float bpm = s->bpm();
    const float beat = bpm > 0.0f ? 60.0f / bpm : 0.0f;
    const bool backwards = deck.reverse();
    // Without a tempo a beat has no length: every position counts as near the start.
    const bool nearStart = bpm == 0.0f || std::fabs(loopStart - now) < beat / 4.0f;
    enterSlipMode();
    // The loop's end must lie on the playing side of its start; a position on the wrong side
    // only closes a loop when it is near the start.
    if (!backwards && now <= loopStart && !nearStart) return;
    if (backwards && now >= loopStart && !deck.looping() && !nearStart) return;
    if (bpm == 0.0f) {
        float closing = now;
        // A press almost on top of the start would give an empty region, so the loop gets at least
        // 0.01 seconds on the playing side of the start.
        if (std::fabs(loopStart - now) < 0.01f) closing = backwards ? loopStart - 0.01f : loopStart + 0.01f;
        const float low = std::min(loopStart, closing);
        const float high = std::max(loopStart, closing);
        // Without a tempo the region is ordered, so its end never precedes its start.
        s->setLoopStart(low);
        s->setLoopEnd(high);
        deck.setLooping(true);
        deck.setStartPosition(loopStart);
        return;
    }
    float start = loopStart;
    float reference = now;
    // A running loop is halved from the back: its middle becomes the new end and its start stays.
    // A loop that already has the shortest length is left as it is.
    if (deck.looping()) {
        if (roundLoopDurationMultiple((s->loopEnd() - s->loopStart()) / beat) <= kShortestLoopBeats) return;
        reference = s->loopStart() + (s->loopEnd() - s->loopStart()) * 0.5f;
    } else if (!backwards) {
        // Near the start the loop becomes a sixteenth of a beat. Farther away it runs from the
        // start to the current position, or from that position up to the start in reverse.
        reference = nearStart ? loopStart + beat / 16.0f : now;
    } else if (nearStart) {
        start = loopStart - beat / 16.0f;
        reference = loopStart;
    } else {
        start = now;
        reference = loopStart;
    }
    // The measured length is rounded, so the end can differ from where the key was pressed. At 120
    // BPM with a start at 10.0, a press at 11.6 measures 3.2 beats, which rounds to 4 and ends the
    // loop at 12.0.
    const float beats = std::max(roundLoopDurationMultiple((reference - start) / beat), kShortestLoopBeats);
    // Remembered only when a new loop begins. While halving, the auto loop length already belongs
    // to the loop and would overwrite the user's own.
    if (!deck.looping()) m_cachedAutoLoopInterval = deck.autoLoopBeatInterval();
    deck.setAutoLoopBeatInterval(beats);
    const float length = beats * beat;
    s->setLoopStart(start);
    s->setLoopEnd(start + length);
    deck.setLooping(true);
    // Rounding down can put the end behind the deck. A press at 12.3 with a start at 10.0 and 120
    // BPM gives 4 beats, so the end is 12.0 and the deck goes back 2 seconds to 10.3.
    const float offset = now >= start + length ? -length : 0.0f;
    const float position = now + offset;
    const float bound = backwards ? start : start + length;
    if (std::fabs(position - bound) < kLoopSnapSeconds) deck.setStartPosition(position);
    else deck.setPositionOffset(offset);
}

void QBMidiTurntable::loopInOut(double value)
{
    if (!isPress(value)) return;
    // While a loop runs, the press ends it and the in/out state stays as it was. Otherwise presses
    // alternate between marking the start and closing the loop.
    if (m_turntable->looping()) {
        loopingActive(127.0);
        return;
    }
    m_loopInSet = !m_loopInSet;
    if (m_loopInSet) loopIn(127.0);
    else loopOut(127.0);
}

void QBMidiTurntable::reloop(double value)
{
    if (!isPress(value)) return;
    Turntable& deck = *m_turntable;
    const auto s = song();
    // An empty or reversed region cannot be played again. Unlike loopIn and loopOut, this leaves
    // the region's bounds as they are.
    if (!s || !(s->loopEnd() > s->loopStart())) return;
    const float start = s->loopStart();
    const float end = s->loopEnd();
    if (!deck.looping()) {
        // A loop that is already running keeps the remembered length; in that case the press only
        // restarts it.
        m_cachedAutoLoopInterval = deck.autoLoopBeatInterval();
        const float beat = s->durationOfBeat();
        if (beat > 0.0f) deck.setAutoLoopBeatInterval(roundedLoopBeats((end - start) / beat));
    }
    deck.setLooping(true);
    deck.setStartPosition(deck.reverse() ? end : start);
}

void QBMidiTurntable::loopingActive(double value)
{
    if (!isPress(value)) return;
    Turntable& deck = *m_turntable;
    const bool was = deck.looping();
    // Slip is left before a loop ends and entered before one begins, so the whole loop counts as a
    // slip passage.
    if (was) exitSlipMode();
    else enterSlipMode();
    deck.setLooping(!was);
    deck.setPositionOffset(0.0f);
    // Asks the deck for the result instead of assuming it, so the length is restored and slip is
    // left whenever looping is off afterwards.
    if (!deck.looping()) {
        restoreAutoLoopInterval();
        exitSlipMode();
    }
}

void QBMidiTurntable::setCueOutLoop(std::int32_t number, double value)
{
    if (!isPress(value) || !isCuePointSet(number)) return;
    Turntable& deck = *m_turntable;
    const auto s = song();
    if (!s) return;
    const bool active = !s->cueRegionActive(number);
    s->setCueRegionActive(number, active);
    // First use on a cue without an out point: looping is switched off so that loopOut measures
    // from the cue instead of halving a running loop. The rounded end it arrives at is then stored
    // as the out point.
    if (!isOutPointSet(number)) {
        deck.setLooping(false);
        s->setLoopStart(s->cuePoint(number));
        loopOut(127.0);
        s->setOutPoint(number, s->loopEnd());
        return;
    }
    const float now = deck.currentAudioTime();
    // The region's active mark has changed by now in any case. Looping follows at once only if the
    // deck is inside the current loop region.
    if (now < s->loopStart() || now > s->loopEnd()) return;
    deck.setLooping(active);
    deck.setPositionOffset(0.0f);
    if (!active) restoreAutoLoopInterval();
}

void QBMidiTurntable::setBeatSlice(std::int32_t number, double value)
{
    Turntable& deck = *m_turntable;
    const auto s = song();
    if (!s || number < 1 || number > 4) return;
    const std::vector<double> beats = TurntableBeatNavigation::beatsArray(deck);
    if (beats.empty()) return;
    const double now = deck.currentAudioTime();
    const std::vector<double> downBeats = TurntableBeatNavigation::downBeatsArray(deck);
    using Flag = QBSyncUtilities::Flag;
    std::optional<double> slice;
    // Slice 1 is the last downbeat at or before the current position and the others follow beat by
    // beat: with the downbeat at beat index 8, slice 3 is beat index 10.
    if (QBSyncUtilities::indexOfNearestTimeInArray(QBSyncUtilities::TimeList(downBeats), Flag::previousOrEqual, now) >= 0) {
        const double bar = TurntableBeatNavigation::closestDownBeatForTime(deck, now, Flag::previousOrEqual);
        const std::int64_t j = QBSyncUtilities::indexOfNearestTimeInArray(QBSyncUtilities::TimeList(beats), Flag::nearest, bar);
        if (j < 0) return;
        const std::int64_t index = j + number - 1;
        // A slice past the song's last beat has no place to go: it is ignored.
        if (index < static_cast<std::int64_t>(beats.size())) slice = beats[static_cast<std::size_t>(index)];
    } else {
        // Before the first bar: the beats before the first downbeat fill the bar's last slots.
        const std::int64_t m = s->normalizedFirstDownBeatIndex() % 4;
        // With two beats before the first downbeat, slots 3 and 4 hold those beats and slot 2
        // stands for the start of the song, provided the first beat is later than 0. Slot 1 stays
        // empty and its pad does nothing.
        std::array<double, 4> slots{-1.0, -1.0, -1.0, -1.0};
        std::array<bool, 4> isStart{};
        for (std::int64_t i = 0; i < m; ++i) slots[static_cast<std::size_t>(4 - m + i)] = beats[static_cast<std::size_t>(std::min<std::int64_t>(i, static_cast<std::int64_t>(beats.size()) - 1))];
        if (beats.front() > 0.0 && 3 - m >= 0) isStart[static_cast<std::size_t>(3 - m)] = true;
        const auto slot = static_cast<std::size_t>(number - 1);
        if (isStart[slot]) slice = 0.0;
        else if (slots[slot] >= 0.0) slice = slots[slot];
    }
    if (!slice) return;
    if (isPress(value)) {
        // Recorded before the deck is touched, because the release stops the deck only if it was
        // stopped before the press.
        m_beatSliceWasPlaying = deck.isPlaying();
        m_lastBeatSlicePos = static_cast<float>(*slice);
        m_playPressedWhileCuePause = false;
        if (deck.isPlaying()) {
            if (deck.deckSlip() || deck.waveSlip()) deck.setSlipMode(true);
            deck.setStartPosition(m_lastBeatSlicePos);
        } else {
            deck.setStartPosition(m_lastBeatSlicePos);
            // Marks the deck as started by this pad. While it is set, a press of play keeps the
            // playback going instead of pausing it.
            m_holdBeatSlicePause = true;
            deck.setIsPlaying(true);
        }
        return;
    }
    if (deck.slipMode()) deck.setSlipMode(false);
    // Stops and returns to the slice that was pressed. The stored position is used because the
    // slice worked out on release may differ, the deck having moved on.
    if (!m_beatSliceWasPlaying && !m_playPressedWhileCuePause) {
        deck.setIsPlaying(false);
        deck.setStartPosition(m_lastBeatSlicePos);
    }
    m_holdBeatSlicePause = false;
}

void QBMidiTurntable::startBouncePlayback()
{
    // Starts a stopped deck for as long as a bounce is held. The position is stored so that
    // endBouncePlayback can bring the deck back to it.
    m_lastBounceLoopPos = closestOnsetMaxDelta();
    m_turntable->setStartPosition(m_lastBounceLoopPos);
    m_bounceLoopInitiatedPlaying = true;
    m_turntable->setIsPlaying(true);
    m_playPressedWhileCuePause = false;
}

void QBMidiTurntable::endBouncePlayback()
{
    // Does nothing if the bounce did not start the deck. If play was pressed during the hold, the
    // flag is cleared and the deck plays on.
    if (!m_bounceLoopInitiatedPlaying) return;
    m_bounceLoopInitiatedPlaying = false;
    if (m_playPressedWhileCuePause) return;
    m_turntable->setIsPlaying(false);
    m_turntable->setStartPosition(m_lastBounceLoopPos);
}

void QBMidiTurntable::setBounceLoopWithBeatInterval(float beats, double keyDownValue)
{
    Turntable& deck = *m_turntable;
    if (isPress(keyDownValue)) {
        // A stopped deck is started for the bounce, while a playing one enters slip so that it can
        // return to its course afterwards. A deck that another bounce has started gets no slip, as
        // it has no course to return to.
        if (!deck.isPlaying()) startBouncePlayback();
        else if (!m_bounceLoopInitiatedPlaying) deck.setSlipMode(true);
    }
    // A bounce starts at the snap position, not at the closest beat.
    const std::int32_t alignment = std::exchange(m_loopStartAlignment, 1);
    // Runs with toggling off, so the release ends the loop. The alignment set for this call is put
    // back right after and does not affect the ordinary auto loops.
    setAutoLoopWithBeatInterval(beats, keyDownValue, false);
    m_loopStartAlignment = alignment;
    if (keyDownValue != 0.0) return;
    // If a later pad has taken over the loop, it is still running at this release, and slip must
    // last until that loop ends.
    if (!deck.looping()) deck.setSlipMode(false);
    endBouncePlayback();
}

void QBMidiTurntable::bounceLoopPad(double value)
{
    Turntable& deck = *m_turntable;
    if (isPress(value)) {
        // Opens the gate for bounceLoopRotary, which picks a loop length only while this pad is
        // held.
        m_bounceLoopPadEnabled = true;
        if (!deck.isPlaying()) startBouncePlayback();
        else if (!m_bounceLoopInitiatedPlaying) deck.setSlipMode(true);
        return;
    }
    // The loop ends first, so that a deck started by the pad returns to its position without
    // looping. The length the rotary has changed is then restored, and slip ends last.
    deck.setLooping(false);
    endBouncePlayback();
    restoreAutoLoopInterval();
    deck.setSlipMode(false);
    m_bounceLoopPadEnabled = false;
}

void QBMidiTurntable::bounceLoopRotary(double value)
{
    if (!m_bounceLoopPadEnabled) return;
    // Five equal zones run from 1 beat down to a sixteenth. A value of 64 is about 0.504 of the
    // range and falls into the third zone, a quarter beat.
    const double f = value / 127.0;
    if (f < 0.0 || f > 1.0) return;
    const float beats = f <= 0.2 ? 1.0f : f <= 0.4 ? 0.5f : f <= 0.6 ? 0.25f : f <= 0.8 ? 0.125f : 0.0625f;
    const std::int32_t alignment = std::exchange(m_loopStartAlignment, 1);
    setAutoLoopWithBeatInterval(beats, 127.0, false);
    m_loopStartAlignment = alignment;
}

bool QBMidiTurntable::holdingSlicePause() const
{
    return std::find(m_holdingSlicePause.begin(), m_holdingSlicePause.end(), true) != m_holdingSlicePause.end();
}

bool QBMidiTurntable::holdingSlice() const
{
    return std::find(m_holdingSlice.begin(), m_holdingSlice.end(), true) != m_holdingSlice.end();
}

void QBMidiTurntable::setSlicer(std::int32_t base, std::int32_t slice, double value)
{
    // The slice number indexes the pad arrays below, so it must lie within the chosen base of 4 or
    // 8.
    if ((base != 4 && base != 8) || slice < 1 || slice > base) return;
    Turntable& deck = *m_turntable;
    const auto s = song();
    if (!s) return;
    const std::vector<double> beats = TurntableBeatNavigation::beatsArray(deck);
    if (beats.empty()) return;
    using Flag = QBSyncUtilities::Flag;
    const std::int64_t i = QBSyncUtilities::indexOfNearestTimeInArray(QBSyncUtilities::TimeList(beats), Flag::previousOrEqual,
                                                                      deck.currentAudioTime());
    // The pad's beat in the block of `base` beats that holds the current one, blocks counted
    // from the first downbeat; the remainder keeps the dividend's sign.
    const std::int64_t first = s->normalizedFirstDownBeatIndex();
    // With a base of 8, a first downbeat at index 2 and the deck at beat 13, the remainder is (13
    // + 8 - 2) % 8 = 3. Slice 1 is then beat 10, the start of the block, and slice 4 is beat 13
    // itself.
    const std::int64_t target = i + (slice - 1) - ((i + base - first) % base);
    if (target < 0 || target >= static_cast<std::int64_t>(beats.size())) return;
    const auto x = static_cast<float>(beats[static_cast<std::size_t>(target)]);
    const bool loopMode = deck.slicerLoopMode();
    const auto pad = static_cast<std::size_t>(slice - 1);
    if (isPress(value)) {
        // A deck that runs only because another slice pad is held counts as paused, so that the
        // last release stops it again.
        const bool pausedStart = !deck.isPlaying() || holdingSlicePause();
        m_beatSliceWasPlaying = !pausedStart;
        m_lastSlicePos[pad] = x;
        m_holdingSlice[pad] = true;
        m_playPressedWhileCuePause = false;
        if (pausedStart) {
            deck.setStartPosition(x);
            m_holdingSlicePause[pad] = true;
            deck.setIsPlaying(true);
        } else {
            // On a playing deck slip runs under the slice if a slip mode is on. Loop mode always
            // uses it, since the deck would otherwise stay behind by the time spent looping.
            if (deck.deckSlip() || deck.waveSlip() || loopMode) deck.setSlipMode(true);
            deck.setStartPosition(x);
        }
        if (loopMode) {
            // Loop mode repeats the first half of the beat for as long as the pad is held: at 120
            // BPM, 0.25 seconds from the slice's start.
            s->setLoopRegion({{"loopStart", platform::Value(x)}, {"loopEnd", platform::Value(x + 0.5f * s->durationOfBeat())}});
            deck.setLooping(true);
            deck.setAutoLoopBeatInterval(0.5f);
        }
        return;
    }
    m_holdingSlice[pad] = false;
    m_holdingSlicePause[pad] = false;
    // While another slice pad is down, the release only clears its own marks. Stopping the deck
    // and leaving slip and loop are left to the last pad.
    if (holdingSlice()) return;
    if (deck.slipMode()) deck.setSlipMode(false);
    if (!m_beatSliceWasPlaying && !m_playPressedWhileCuePause) {
        deck.setIsPlaying(false);
        deck.setStartPosition(m_lastSlicePos[pad]);
    }
    if (loopMode && deck.looping()) deck.setLooping(false);
}

void QBMidiTurntable::setSliceBeatInterval(float beats, double keyDownValue)
{
    const auto s = song();
    if (!s || !s->loadingSuccess()) return;
    Turntable& deck = *m_turntable;
    if (isPress(keyDownValue)) {
        // Sets the deck up for the slice tool before the bounce begins. A stopped deck that is not
        // yet scratching is put into consistent-pitch scratching at the master speed.
        if (!s->nonTransparentLoopingMode()) s->setNonTransparentLoopingMode(true);
        if (!deck.isPlaying() && !deck.scratchingMode()) {
            deck.setScratchingModeConsistentPitch(true);
            deck.setTemporarySpeed(deck.masterSpeed());
        }
        setBounceLoopWithBeatInterval(beats, 127.0);
        // Counts the pads that are down, so that overlapping presses keep the modes on until the
        // last release. reverseHold and slowmo share the scratching counter.
        ++m_sliceToolScratchingModeCounter;
        ++m_sliceToolTransparentLoopModeCounter;
        return;
    }
    setBounceLoopWithBeatInterval(beats, keyDownValue);
    // A release without its press leaves the counters at 0.
    const std::int32_t transparentCount = m_sliceToolTransparentLoopModeCounter;
    m_sliceToolTransparentLoopModeCounter = std::max(transparentCount - 1, 0);
    m_sliceToolScratchingModeCounter = std::max(m_sliceToolScratchingModeCounter - 1, 0);
    // Uses the count from before the decrease: 1 means that this was the last pad. A release
    // without a press finds 0 and leaves the song's looping mode alone.
    if (transparentCount == 1) s->setNonTransparentLoopingMode(false);
    if (m_sliceToolScratchingModeCounter == 0 && deck.scratchingMode()) deck.setScratchingModeConsistentPitch(false);
}

void QBMidiTurntable::skipWithDelta(float seconds)
{
    Turntable& deck = *m_turntable;
    const auto s = song();
    if (s && deck.looping()) {
        // A running loop moves by the same distance as the deck, so that the deck stays inside it.
        // If the moved loop would leave the song it stays in place, and the skip is carried out
        // all the same.
        const float start = s->loopStart() + seconds;
        const float end = s->loopEnd() + seconds;
        if (start >= 0.0f && start < end && end <= s->duration()) {
            s->setLoopStart(start);
            s->setLoopEnd(end);
        }
    }
    deck.setPositionOffset(seconds);
}

void QBMidiTurntable::skip(double value, float direction)
{
    const auto s = song();
    // Worked out once per press, so later steps of a held key use the same distance. With 4 beats
    // at 120 BPM backwards it is -2 seconds; without a song it is 0.
    const float delta = direction * m_turntable->skippingBeatInterval() * (s ? s->durationOfBeat() : 0.0f);
    repeatWhileHeld("skip", value, delta, [this, delta] {
        skipWithDelta(delta);
        return true;
    });
}

void QBMidiTurntable::skipWithBeats(double value, float direction, float beats)
{
    // The beat count becomes the deck's skip length and stays so after the release; the plain skip
    // keys use it from then on.
    if (isPress(value)) m_turntable->setSkippingBeatInterval(beats);
    skip(value, direction);
}

void QBMidiTurntable::skipFast(double value, float direction)
{
    if (isPress(value)) {
        const std::string key = direction < 0.0f ? "lastSkipBackwardFastEventDate" : "lastSkipForwardFastEventDate";
        const double now = std::chrono::duration<double>(platform::RunLoop::current().now().time_since_epoch()).count();
        const platform::Value last = tempObject(key);
        // A second press within 2 seconds doubles the skip from 16 to 32 beats. Each direction has
        // its own time stamp, so a skip forward soon after one backward starts at 16 again.
        const bool again = !last.isNoneOrNull() && now - last.toDouble() < 2.0;
        m_turntable->setSkippingBeatInterval(again ? 32.0f : 16.0f);
        setTempObject(key, platform::Value(now));
    }
    skip(value, direction);
}

// Jog wheels ---------------------------------------------------------------------------------

namespace {

// Seconds of track time a jog tick moves when the event carries no position of its own.
constexpr double kSecondsPerJogTick = 0.0125;
// A seeking jog moves the deck by whole beats this often.
constexpr platform::Duration kJogSeekInterval = std::chrono::milliseconds(50);

}  // namespace

bool QBMidiTurntable::setScratchingEvent(std::string_view key, const QBScratchingEvent& event)
{
    // False means that the key is no jog event. True says only that the key was known: the handler
    // may still have dropped the event, for example for its time stamp.
    if (key == "scratchingMode") setScratchingMode(event);
    else if (key == "scratchingMove") setScratchingMove(event);
    else if (key == "scratchingNoTouchMove") setScratchingNoTouchMove(event);
    else if (key == "scratchingWheelMove") setScratchingWheelMove(event);
    else if (key == "pitchBendMove") setPitchBendMove(event);
    else if (key == "jogSeekMove") setJogSeekMove(event);
    else return false;
    return true;
}

void QBMidiTurntable::setScratchingMode(const QBScratchingEvent& event)
{
    m_scratchingLastTimeStamp = event.timeStamp;
    QBScratchingController& controller = scratchingController();
    // Any value but 127 is the release of the platter. It is handled before the mode checks, so
    // scratching can be ended even if the jog mode has changed since the touch.
    if (event.midiValue != 127.0) {
        controller.endScratching();
        m_scratchingMode = false;
        applicationModel().mixer().stopModifierCutting();
        return;
    }
    const bool applicationModel = parentMidiModel() && parentMidiModel()->isApplicationModel();
    // A touch is refused outside jog mode 0. It is also refused while the deck is in seek or bend
    // mode, unless it comes from the application model.
    if (m_jogMode != 0 || ((m_turntable->jogSeekMode() || m_turntable->jogPitchBendMode()) && !applicationModel)) return;
    m_scratchingMode = true;
    // A held pitch bend and scratching would both drive the deck's speed, so the bend's timer and
    // its scratching mode end before scratching starts.
    cancelTimer("pitchBend");
    if (m_turntable->scratchingMode()) m_turntable->setScratchingModeConsistentPitch(false);
    m_scratchingTickCounter = 0.0;
    controller.startScratching();
}

void QBMidiTurntable::setScratchingWheelMove(QBScratchingEvent event)
{
    // Events that are not newer than the last one handled are dropped. The time stamp is shared by
    // the jog handlers, so an event must be marked in one place only.
    if (event.timeStamp <= m_scratchingLastTimeStamp) return;
    m_scratchingLastTimeStamp = event.timeStamp;
    // With the modifier held a turning jog cuts the crossfader to this deck.
    QBMidiModel& application = applicationModel();
    if (application.modifier()) application.mixer().setupModifierCuttingForTurntableNr(turntableNumber());
    else application.mixer().stopModifierCutting();
    QBScratchingController& controller = scratchingController();
    if (!controller.isScratching()) m_scratchingTickCounter = 0.0;
    // A position of exactly 0 means the event brings ticks only. They are added up over the
    // movement, so 8 ticks stand at 0.1 seconds and 8 more at 0.2.
    if (event.position == 0.0) {
        m_scratchingTickCounter += event.midiValue;
        event.position = m_scratchingTickCounter * kSecondsPerJogTick;
    }
    controller.newScratchingEvent(event);
}

void QBMidiTurntable::setPitchBendMove(QBScratchingEvent event)
{
    // The hand-over comes before the time stamp is stored. Stored first, it would make
    // setScratchingWheelMove drop this event as already handled.
    if (!m_turntable->isPlaying()) {
        setScratchingWheelMove(event);
        return;
    }
    if (event.timeStamp <= m_scratchingLastTimeStamp) return;
    m_scratchingLastTimeStamp = event.timeStamp;
    if (event.position == 0.0) {
        m_scratchingTickCounter += event.midiValue;
        event.position = m_scratchingTickCounter * kSecondsPerJogTick;
    }
    scratchingController().newPitchBendEvent(event);
}

QBMidiModel& QBMidiTurntable::applicationModel() const
{
    QBMidiModel* parent = parentMidiModel();
    // A node under a device model, or without a parent, uses the shared application model for the
    // modifier and the mixer.
    return parent && parent->isApplicationModel() ? *parent : QBMidiModel::applicationMidiModel();
}

void QBMidiTurntable::setScratchingMove(const QBScratchingEvent& event)
{
    Turntable& deck = *m_turntable;
    const bool deviceModel = !(parentMidiModel() && parentMidiModel()->isApplicationModel());
    // Mode 2 bends a playing deck and seeks on a stopped one, mode 1 always bends, and mode 0
    // decides from the deck's flags and the state of the platter.
    switch (m_jogMode) {
    case 2:
        if (deck.isPlaying()) setPitchBendMove(event);
        else setJogSeekMove(event);
        return;
    case 1:
        setPitchBendMove(event);
        return;
    case 0:
        // The on-screen turntables belong to the application model: their moves ignore the
        // deck's seek and bend flags, which are a controller's.
        if (deck.jogSeekMode() && deviceModel) {
            if (m_jogSeekPitchBendMode && deck.isPlaying()) setPitchBendMove(event);
            else setJogSeekMove(event);
        } else if (deck.jogPitchBendMode() && deviceModel) {
            setPitchBendMove(event);
        } else if (m_scratchingMode || scratchingController().isSpinning()) {
            setScratchingWheelMove(event);
        } else {
            setPitchBendMove(event);
        }
        return;
    default:
        return;
    }
}

void QBMidiTurntable::setScratchingNoTouchMove(const QBScratchingEvent& event)
{
    Turntable& deck = *m_turntable;
    // Without a touch, seeking comes first, then bending. Otherwise the move goes to the wheel
    // handler, whether or not the platter was touched before.
    if (deck.jogSeekMode()) setJogSeekMove(event);
    else if ((m_jogSeekPitchBendMode && deck.isPlaying()) || deck.jogPitchBendMode()) setPitchBendMove(event);
    else setScratchingWheelMove(event);
}

void QBMidiTurntable::setJogSeekMove(const QBScratchingEvent& event)
{
    if (event.timeStamp <= m_scratchingLastTimeStamp) return;
    m_scratchingLastTimeStamp = event.timeStamp;
    m_scratchingTickCounter += event.midiValue;
    // Events only add to the tick counter; the deck is moved by the timer. While it runs, further
    // events need do no more, so a fast jog causes no flood of seeks.
    if (hasTimer("jogSeekMove")) return;
    m_scratchingTickLast = 0.0;
    scheduleRepeating("jogSeekMove", kJogSeekInterval, [this] { return jogSeekTick(); });
}

bool QBMidiTurntable::jogSeekTick()
{
    bool moving = true;
    // A last count of 0 marks the timer's first run, which only takes the starting count.
    // Distances are measured from the second run on.
    if (m_scratchingTickLast != 0.0) {
        const auto turned = static_cast<float>((m_scratchingTickCounter - m_scratchingTickLast) * kSecondsPerJogTick);
        // Ticks become whole beats: 2 ticks are 0.025 and give 2 beats, with the fraction dropped.
        // If there are none, the jog has come to rest and the result of false ends the timer; the
        // next move starts a new one.
        const auto beats = static_cast<std::int64_t>(turned * 100.0f);
        if (beats == 0) {
            moving = false;
        } else if (const auto s = song()) {
            const float delta = static_cast<float>(beats) * s->durationOfBeat();
            if (m_turntable->currentAudioTime() + delta < 0.0f) m_turntable->setStartPosition(0.0f);
            else m_turntable->setPositionOffset(delta);
        }
    }
    m_scratchingTickLast = m_scratchingTickCounter;
    return moving;
}

void QBMidiTurntable::setJogSeekMode(double value)
{
    m_turntable->setJogSeekMode(value == 127.0);
    // Stops a seek that is under way, or the timer would go on moving the deck after the mode has
    // been left.
    if (value != 127.0) cancelTimer("jogSeekMove");
}

void QBMidiTurntable::setDeckSlip(double value)
{
    m_turntable->setDeckSlip(value == 127.0);
}

void QBMidiTurntable::setWaveSlip(double value)
{
    if (const auto state = m_turntable->view()->state()) state->setWaveSlip(value == 127.0);
}

// Tempo, key and sync ---------------------------------------------------------------------------

void QBMidiTurntable::speed(double value)
{
    // With the relative setting on, the slider is handled entirely by speedRelative, which also
    // takes the deck out of sync.
    if (platform::Defaults::standard().boolForKey("MidiSpeedScaleRelative")) {
        speedRelative(value);
        return;
    }
    if (const auto tempo = effect("tempo"))
        tempo->setCurrentValue(DJMidiModelUtilities::valueToSpeedSliderInterval(static_cast<float>(value), m_model, turntableNumber()));
    m_turntable->resetRelativeBaseSpeed();
    if (!m_turntable->syncMode()) return;
    const auto sync = DJSyncController::sharedSyncController();
    if (!sync) return;
    // In sync, a deck that can be heard takes the others along to its new tempo. One that cannot
    // be heard leaves sync, so its slider does not change the tempo of what is playing.
    if (m_model.isTurntableAudible(m_turntable.get())) sync->syncTempoOfSlavesToMasterTurntable(*m_turntable);
    else sync->cancelSync(*m_turntable);
}

void QBMidiTurntable::speedRelative(double value)
{
    cancelSync();
    m_turntable->setRelativeSpeed(DJMidiModelUtilities::valueToRelativeSpeedSliderInterval(static_cast<float>(value)));
}

void QBMidiTurntable::resetSpeed(double value)
{
    if (!isPress(value)) return;
    cancelSync();
    // What counts as the reset depends on how the slider works: relative speed goes to 0,
    // otherwise the tempo effect is reset.
    if (platform::Defaults::standard().boolForKey("MidiSpeedScaleRelative")) m_turntable->setRelativeSpeed(0.0f);
    else if (const auto tempo = effect("tempo")) tempo->reset();
}

void QBMidiTurntable::bpmSync(double value)
{
    // A release before the delay is up cancels the pending reset, so a short press only toggles
    // sync.
    if (!isPress(value)) {
        cancelTimer("resetSpeed");
        return;
    }
    if (const auto sync = DJSyncController::sharedSyncController()) sync->syncToggle(*m_turntable);
    // Held for a second, sync gives the deck its own tempo back.
    scheduleOnce("resetSpeed", kSyncResetDelay, [this] {
        if (const auto tempo = effect("tempo")) tempo->setCurrentValue(tempo->defaultValue());
        cancelSync();
    });
}

void QBMidiTurntable::setBpmSync(float value)
{
    bpmSync(value);
}

void QBMidiTurntable::matchKey(double value)
{
    if (!isPress(value)) return;
    const platform::Ref<Turntable> master = m_model.masterTurntable(*m_turntable);
    const auto own = song();
    if (!master || !master->song() || !own) return;
    const std::int32_t masterKey = master->song()->keyIndex();
    const std::int32_t songKey = own->keyIndex();
    // An index of -1 means that the key is not known, and without both keys there is nothing to
    // match.
    if (masterKey == -1 || songKey == -1) return;
    // Two neighbouring indexes share a pitch class: 6 and 7 both give 3. The parity that is
    // dropped here is compared further down.
    const auto normalised = [](std::int32_t k) { return (k - k % 2) / 2; };
    const std::int32_t nm = normalised(masterKey);
    const std::int32_t ns = normalised(songKey);
    const auto masterPitch = master->effect("pitch");
    const auto shift = static_cast<std::int32_t>(masterPitch ? masterPitch->currentValue() : 0.0f);
    // The master's own pitch shift is included. The remainder can be negative in C++, so 12 is
    // added to bring the target back into 0 to 11.
    std::int32_t target = (nm + shift) % 12;
    if (target < 0) target += 12;
    // Moves the song's key to the neighbouring index when its parity differs from the master's:
    // with a master of 6, a song key of 19 is entered as 18.
    if (masterKey % 2 == 0 && songKey % 2 != 0) own->setManualKeyIndex(songKey - 1);
    else if (masterKey % 2 != 0 && songKey % 2 == 0) own->setManualKeyIndex(songKey + 1);
    // Finds the shorter way round the 12 pitch classes. From 9 to a target of 5 it is 8 up or 4
    // down, so the pitch becomes -4. When both ways are 6, the song goes down.
    const std::int32_t up = ns < target ? target - ns : 12 - (ns - target);
    const std::int32_t down = ns >= target ? ns - target : 12 - (target - ns);
    master->setPreservesPitch(true);
    m_turntable->setPreservesPitch(true);
    const auto pitch = effect("pitch");
    if (!pitch) return;
    pitch->setIsEnabled(true);
    pitch->setCurrentValue(static_cast<float>(up < down ? up : -down));
}

void QBMidiTurntable::pitchBend(bool up, double value)
{
    const std::string timerKey = "pitchBend";
    if (isPress(value)) {
        m_pitchBendAdjustmentSpeed = 0.0f;
        m_pitchBendUp = up;
        m_turntable->setScratchingModeConsistentPitch(true);
        scheduleRepeating(timerKey, kRepeatInterval, [this, up] { return pitchBendTick(up); });
        // The first step is taken at once, so a short tap bends too; the timer adds the others.
        pitchBendTick(up);
        return;
    }
    // If the other direction was pressed later, the timer belongs to it and this release leaves it
    // running.
    if (hasTimer(timerKey) && m_pitchBendUp == up) cancelTimer(timerKey);
    m_turntable->setScratchingModeConsistentPitch(false);
}

bool QBMidiTurntable::pitchBendTick(bool up)
{
    const float direction = up ? 1.0f : -1.0f;
    const float speed = m_turntable->temporarySpeed();
    float step = 0.0f;
    // The bend grows by 0.025 a tick until it has reached about 0.5, roughly 20 ticks, and then
    // holds.
    if (std::fabs(m_pitchBendAdjustmentSpeed) < 0.5f) {
        step = direction * 0.025f;
        m_pitchBendAdjustmentSpeed += step;
    }
    // The step changes the magnitude, so "up" means faster in reverse as well. The limits keep the
    // deck from stopping or passing 1.9, and copysign puts the direction back.
    const float magnitude = std::clamp(std::fabs(speed) + step, 0.1f, 1.9f);
    m_turntable->setTemporarySpeed(std::copysign(magnitude, speed));
    // In adaptive mode each tick also moves the tempo itself a little, so part of the correction
    // remains after the bend is released.
    if (platform::Defaults::standard().boolForKey("DJMidiPitchBendAdaptive"))
        if (const auto tempo = effect("tempo")) tempo->setCurrentValue(tempo->currentValue() + direction * 0.001f);
    return true;
}

// Beat grid, transitions and reverse effects -----------------------------------------------------

void QBMidiTurntable::beatShift(double value, float delta)
{
    repeatWhileHeld("nrOfBeatShift", value, delta, [this, delta] {
        const auto s = song();
        if (!s) return false;
        s->setNrOfBeatShift(static_cast<std::int64_t>(delta + static_cast<float>(s->nrOfBeatShift())));
        return true;
    });
}

void QBMidiTurntable::censor(double value)
{
    Turntable& deck = *m_turntable;
    if (isPress(value)) {
        // A deck already in reverse is first set forward, so the censor always starts from forward
        // playback. A stopped deck is not reversed.
        if (deck.reverse()) deck.setReverse(false);
        m_censorWasPlaying = deck.isPlaying();
        if (m_censorWasPlaying) {
            deck.setSlipMode(true);
            deck.setReverse(true);
        }
        return;
    }
    // The deck goes on where it would have been; a release without its press changes nothing.
    if (!std::exchange(m_censorWasPlaying, false)) return;
    // If the deck was stopped while the key was held, it is started again going forward, because
    // it was playing when the key went down.
    if (deck.isPlaying()) {
        deck.setReverse(!deck.reverse());
    } else {
        deck.setReverse(false);
        deck.setIsPlaying(true);
    }
    deck.setSlipMode(false);
}

void QBMidiTurntable::releaseConsistentPitch()
{
    // Slice pads, reverseHold and slowmo all count here, so the scratching mode lasts until the
    // last of them is released.
    m_sliceToolScratchingModeCounter = std::max(m_sliceToolScratchingModeCounter - 1, 0);
    if (m_sliceToolScratchingModeCounter == 0) m_turntable->setScratchingModeConsistentPitch(false);
}

void QBMidiTurntable::reverseHold(double value)
{
    Turntable& deck = *m_turntable;
    if (isPress(value)) {
        // If another hold has already set a temporary speed, that speed is the one to reverse, so
        // slow motion stays slow. The sign is forced negative, so a second press does not turn the
        // deck forward again.
        const float speed = deck.scratchingMode() ? deck.temporarySpeed() : deck.masterSpeed();
        deck.setScratchingModeConsistentPitch(true);
        deck.setTemporarySpeed(-std::fabs(speed));
        ++m_sliceToolScratchingModeCounter;
        return;
    }
    releaseConsistentPitch();
    // Another hold still keeps the temporary speed in use, so the deck is turned forward here. If
    // none is left, the scratching mode has ended already.
    if (m_sliceToolScratchingModeCounter > 0 && deck.temporarySpeed() < 0.0f) deck.setTemporarySpeed(-deck.temporarySpeed());
}

void QBMidiTurntable::reverseCensorConsideringPlayState(double value)
{
    if (isPress(value)) {
        // The choice is stored, since the release must undo the same operation even if the deck
        // has started or stopped in the meantime.
        m_reverseCensorWasPlaying = m_turntable->isPlaying();
        if (m_reverseCensorWasPlaying) censor(127.0);
        else reverseHold(127.0);
        return;
    }
    if (std::exchange(m_reverseCensorWasPlaying, false)) censor(value);
    else reverseHold(value);
}

void QBMidiTurntable::slowmo(double value)
{
    Turntable& deck = *m_turntable;
    if (isPress(value)) {
        // The key lock is switched on for the slow passage, so the user's own setting is put aside
        // first.
        setTempBool("wasPreservingPitch", deck.preservesPitch());
        deck.setPreservesPitch(true);
        deck.setScratchingModeConsistentPitch(true);
        deck.setTemporarySpeed(0.5f * deck.masterSpeed());
        ++m_sliceToolScratchingModeCounter;
        return;
    }
    releaseConsistentPitch();
    // If another hold is still active, the deck returns to full speed but keeps its direction, so
    // a held reverse goes on.
    if (m_sliceToolScratchingModeCounter > 0) deck.setTemporarySpeed(std::copysign(deck.masterSpeed(), deck.temporarySpeed()));
    // A release without its press leaves the key lock alone.
    const auto saved = m_tempInfo.find("wasPreservingPitch");
    if (saved == m_tempInfo.end()) return;
    deck.setPreservesPitch(saved->second.toBool());
    m_tempInfo.erase(saved);
}

// Equaliser, gain, pan and filter ---------------------------------------------------------------

void QBMidiTurntable::setKillValue(double value, const std::string& name)
{
    const auto e = effect(name);
    if (!e) return;
    const platform::MonotonicTime now = platform::RunLoop::current().now();
    if (isPress(value)) {
        // A band that is already at its minimum gets its earlier value back at once. No press time
        // is stored in that case, so the release that follows does nothing.
        if (std::fabs(e->currentValue() - e->minValue()) < 0.001f) {
            e->setCurrentValue(e->cachedValue());
            return;
        }
        e->setCachedValue(e->currentValue());
        e->setCurrentValue(e->minValue());
        m_effectKillDates[name] = now;
        return;
    }
    const auto pressed = m_effectKillDates.find(name);
    if (pressed == m_effectKillDates.end()) return;
    // A short tap leaves the band killed until the next press; a press held beyond the latch time
    // is a temporary kill and ends with the release.
    if (now - pressed->second > kKillLatchTime) e->setCurrentValue(e->cachedValue());
    m_effectKillDates.erase(pressed);
}

void QBMidiTurntable::filter(double value)
{
    const auto e = effect("filter");
    if (!e) return;
    const float v = DJMidiModelUtilities::valueToStandardInterval(static_cast<float>(value));
    // A small dead zone around the default makes the neutral position easy to hit: with a default
    // of 0.5, a value of 0.47 is set as 0.5.
    e->setCurrentValue(std::fabs(v - e->defaultValue()) <= 0.04f ? e->defaultValue() : v);
}

// Effect slots, instant effects and recording ---------------------------------------------------

namespace {

// Named once because bounceEcho sets this type on the press and looks for it again when the tail
// ends.
constexpr const char* kEchoType = "BCDelay";
// A filter sweep moves by this much a tick, towards the end faster than back to the middle.
constexpr float kFilterSweepStep = 0.01f;
// From the middle to an end is a distance of 0.5, so 50 steps of 12.5 ms, or about 0.6 seconds.
// The way back at 10 ms a step takes about 0.5 seconds.
constexpr platform::Duration kFilterSweepOutInterval = std::chrono::microseconds(12500);
constexpr platform::Duration kFilterSweepBackInterval = std::chrono::milliseconds(10);

platform::Duration seconds(float value)
{
    // Negative lengths become 0, so a timer is never given a time in the past.
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<float>(std::max(value, 0.0f)));
}

}  // namespace

platform::Ref<FX> QBMidiTurntable::fxSlot(std::int32_t slot) const
{
    // The range check lets callers pass any slot number; they only have to test the result for
    // null.
    return slot >= 1 && slot <= 3 ? m_turntable->fxNumber(slot) : nullptr;
}

void QBMidiTurntable::setFxSelectNext(double value, std::int32_t slot)
{
    if (!isPress(value)) return;
    if (const auto fx = fxSlot(slot)) fx->nextType();
}

void QBMidiTurntable::setFxSelectRotary(double value, std::int32_t slot)
{
    const auto fx = fxSlot(slot);
    if (!fx) return;
    const auto steps = static_cast<int>(value);
    // At most one of the two loops runs: 2 goes two types forward and -2 two types back.
    for (int step = 0; step < steps; ++step) fx->nextType();
    for (int step = 0; step < -steps; ++step) fx->prevType();
}

void QBMidiTurntable::setFxEnabled(double value, std::int32_t slot)
{
    if (!isPress(value)) return;
    if (const auto fx = fxSlot(slot)) fx->setEnabled(!fx->enabled());
}

void QBMidiTurntable::setFxEnabledHold(double value, std::int32_t slot)
{
    if (const auto fx = fxSlot(slot)) fx->setEnabled(isPress(value));
}

void QBMidiTurntable::setFxEnabledPad(double value, std::int32_t slot)
{
    const auto fx = fxSlot(slot);
    if (!fx) return;
    fx->setEnabled(isPress(value));
    if (isPress(value)) {
        // The pad plays the effect fully wet and puts the earlier mix aside. The release gives it
        // back and stores -1, which marks that nothing is kept.
        m_lastFxWetDryValue = fx->wetDryValue();
        fx->setWetDryValue(1.0f);
    } else if (m_lastFxWetDryValue >= 0.0f) {
        // A release without its press has nothing to give back.
        fx->setWetDryValue(std::exchange(m_lastFxWetDryValue, -1.0f));
    }
}

void QBMidiTurntable::fxActive(double value)
{
    if (!isPress(value)) return;
    // With no effect active, the key switches on slot 1. With one active, it clears the three
    // slots and the optional one together, so it works as a master switch.
    if (!m_turntable->fxActive()) {
        setFxEnabled(127.0, 1);
        return;
    }
    for (const auto& fx : {m_turntable->fx1(), m_turntable->fx2(), m_turntable->fx3(), m_turntable->optionalFx()})
        if (fx) fx->setEnabled(false);
}

void QBMidiTurntable::instantEffect(double value, const char* type, float parameter, float wetDry)
{
    const auto fx = m_turntable->instantFX();
    if (!fx) return;
    if (!isPress(value)) {
        fx->setEnabled(false);
        return;
    }
    // The slot is set up before it is enabled, so it is not switched on with the type and values
    // of the previous instant effect.
    fx->setType(type);
    fx->setParameterValue(parameter);
    fx->setWetDryValue(wetDry);
    fx->setEnabled(true);
}

void QBMidiTurntable::bounceEcho(double value)
{
    // A new press within the tail must cancel the pending switch-off, or the old timer would cut
    // the new echo short.
    cancelTimer("bounceEcho");
    if (isPress(value)) {
        instantEffect(value, kEchoType, 0.5f, 0.65f);
        return;
    }
    // The echo's tail sounds for one beat.
    const auto s = song();
    scheduleOnce("bounceEcho", seconds(s ? s->durationOfBeat() : 0.0f), [this] {
        const auto fx = m_turntable->instantFX();
        // Another instant effect may have taken the slot during the tail, so it is switched off
        // only if it still holds the echo.
        if (fx && fx->type() == kEchoType) fx->setEnabled(false);
    });
}

void QBMidiTurntable::bounceEchoExtreme(double value)
{
    cancelTimer("echoExtreme");
    bounceEcho(value);
    Turntable& deck = *m_turntable;
    const auto s = song();
    if (!s) return;
    if (isPress(value)) {
        m_bounceEchoWasPlaying = deck.isPlaying();
        // On a stopped deck the key is no more than the echo. The flag also tells the release that
        // there is no loop or slip to undo.
        if (!m_bounceEchoWasPlaying) return;
        deck.setSlipMode(true);
        s->setNonTransparentLoopingMode(true);
        // Loops an eighth of a beat, then fades the deck out after a quarter beat so that the echo
        // is left sounding. At 120 BPM the fade begins after 0.125 seconds.
        setAutoLoopWithBeatInterval(0.125f, 127.0, false);
        scheduleOnce("echoExtreme", seconds(0.25f * s->durationOfBeat()), [this] { m_turntable->setIsPlayingRamped(false, 0.5f); });
        return;
    }
    if (!std::exchange(m_bounceEchoWasPlaying, false)) return;
    // Undoes the press in order: the loop ends, the deck starts again without a ramp, and leaving
    // slip last takes it back to where it would have been.
    setAutoLoopWithBeatInterval(0.125f, value, false);
    s->setNonTransparentLoopingMode(false);
    deck.setIsPlayingRamped(true, 0.0f);
    deck.setSlipMode(false);
}

void QBMidiTurntable::bounceFilter(double value, bool highPass)
{
    // A press and its release use the same timer name, so a new sweep replaces the one under way
    // and carries on from the filter's current value.
    cancelTimer("fxBounceFilter");
    const bool press = isPress(value);
    // High-pass sweeps to 1, low-pass to 0, and the release of either returns to the middle at
    // 0.5.
    const float end = press ? (highPass ? 1.0f : 0.0f) : 0.5f;
    scheduleRepeating("fxBounceFilter", press ? kFilterSweepOutInterval : kFilterSweepBackInterval, [this, end] {
        const auto filter = effect("filter");
        if (!filter) return false;
        const float current = filter->currentValue();
        const bool rising = current <= end;
        const float next = rising ? current + kFilterSweepStep : current - kFilterSweepStep;
        // The last step lands exactly on the target instead of passing it: on the way to 1.0,
        // 0.995 goes to 1.0 and the sweep ends.
        if (rising ? next >= end : next <= end) {
            if (current != end) filter->setCurrentValue(end);
            return false;
        }
        filter->setCurrentValue(next);
        return true;
    });
}

void QBMidiTurntable::recordSample(double value)
{
    Turntable& deck = *m_turntable;
    const auto recorder = deck.recorder();
    if (!recorder) return;
    if (!isPress(value)) {
        // A release without its recording leaves the deck as it is.
        if (!recorder->isRecording()) return;
        recorder->setIsRecording(false);
        // The deck is stopped only if the recording had started it; one that was playing before
        // goes on.
        if (!m_isPlaying) deck.setIsPlaying(false);
        return;
    }
    const std::string name = QBAppUtilities::localizedStringForKey("Sample") + ".aif";
    const auto path = QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExistsAlwaysAdd(
        (std::filesystem::path(platform::ApplicationContainer::documentsFolder()) / name).string(), true);
    // The path is settled before the deck is touched, so a failure here does not leave a stopped
    // deck running.
    if (!path) {
        platform::log("Error: no free file name for a sample recording: %@", path.error().description());
        return;
    }
    // Remembered before the deck is started, for the release to restore. A stopped deck has to
    // play, or there would be nothing to record.
    m_isPlaying = deck.isPlaying();
    if (!m_isPlaying) deck.setIsPlaying(true);
    recorder->setDestinationPath(*path);
    recorder->setRecordingStartTime(deck.currentAudioTime());
    recorder->setIsRecording(true);
}

// Undo titles and temporary values --------------------------------------------------------------

std::string QBMidiTurntable::undoActionNameForKey(std::string_view key) const
{
    // Builds the full key path, such as "turntable1.lowEQ", because the transformer works on paths
    // and a bare key does not say which deck it means.
    const std::string path = "turntable" + std::to_string(m_turntable->turntableNumber()) + "." + std::string(key);
    return QBMidiModelKeyPathTransformer::valueTransformer().transformedValue(platform::Value(path)).toString();
}

platform::Value QBMidiTurntable::tempObject(const std::string& key) const
{
    // A missing key gives an empty value, not an error. skipFast relies on this to recognise its
    // first press.
    const auto it = m_tempInfo.find(key);
    return it == m_tempInfo.end() ? platform::Value() : it->second;
}
