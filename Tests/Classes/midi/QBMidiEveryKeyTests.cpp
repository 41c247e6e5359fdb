// Every key the control model's nodes declare, pressed and released on a model with two
// loaded decks that stand mid-song with cues, out points and a beat grid: nothing crashes, and
// every key changes the model, but for the few that need a state this model does not have.
#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/core/MixerVideo.h"
#include "Classes/core/VideoTransition.h"
#include "Classes/core/Recorder.h"
#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableBPMTapper.h"
#include "Classes/decks/TurntableDisplay.h"
#include "Classes/decks/TurntableVideo.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/decks/TurntableViewState.h"
#include "Classes/effects/FX.h"
#include "Classes/midi/QBMidiApplication.h"
#include "Classes/midi/QBMidiLibraryControl.h"
#include "Classes/midi/QBMidiMixer.h"
#include "Classes/midi/QBMidiMusicLibrary.h"
#include "Classes/midi/QBMidiSamplePlayer.h"
#include "Classes/midi/QBMidiSampler.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/model/ModelView.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Support/ControlModelRig.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// Keys that change nothing here, and why.
const std::set<std::string> kNeedStateNotSet{
    "application.cuttingModifier",            // sets the application model's modifier, not this model's
    "application.syncAll",                    // needs the shared sync controller, which the launch makes
    "application.pause",                      // needs a playing deck
    "mixer.crossfadeAssignment1Left", "mixer.crossfadeAssignment2Right",   // the assignments the channels have
    "application.automix",                    // needs the shared automix controller, which the launch makes
    "application.turntable1Selected", "application.turntable2Selected",   // tell the controller, not the model
    "application.turntable3Selected", "application.turntable4Selected", "application.turntableToggleSelected",
    "turntable1.bpmSync", "turntable2.bpmSync",   // the same
    "turntable1.matchKey", "turntable2.matchKey", // needs songs with keys
    "turntable1.pitchBendMinus",              // bends the temporary speed of a deck that is in scratching mode only
    "turntable2.pitchBendMinus",
    "turntable1.pitchBendPlus", "turntable2.pitchBendPlus",
    "turntable1.autoLoopDurationRotary",      // 127 steps: a loop longer than the 32 beats it may grow to
    "turntable2.autoLoopDurationRotary",
    "mixer.transitionLeft", "mixer.transitionMiddle", "mixer.transitionRight",   // the ramp runs on the shared model
    "mixer.transitionActiveToInactive", "mixer.transitionTypeUp", "mixer.transitionTypeDown",
    "mixer.lineVolume3", "mixer.lineVolume4",   // two channels only
    "mixer.lineVolume3Plus", "mixer.lineVolume4Plus", "mixer.lineVolume3Minus", "mixer.lineVolume4Minus",
    "mixer.lineVolume3Kill", "mixer.lineVolume4Kill",
    "mixer.crossfadeAssignment3Left", "mixer.crossfadeAssignment3Right", "mixer.crossfadeAssignment3Through",
    "mixer.crossfadeAssignment3Toggle", "mixer.crossfadeAssignment4Left", "mixer.crossfadeAssignment4Right",
    "mixer.crossfadeAssignment4Through", "mixer.crossfadeAssignment4Toggle",
    "mixer.monitorActive3", "mixer.monitorActive4",
    "application.escape",                     // asks the program's window, which the launch makes
    "turntable1.bounceLoopRotary", "turntable2.bounceLoopRotary",   // only while the bounce pad is held
    "turntable1.pitchWetDry", "turntable2.pitchWetDry",             // kept for old mappings: it only logs
    "turntable1.censor", "turntable2.censor",  // needs a playing deck
    "turntable1.bpmTap", "turntable2.bpmTap",  // one tap makes no tempo
    "turntable1.copyTable", "turntable2.copyTable",   // the two decks are alike
    "turntable1.loadTrack", "turntable2.loadTrack",   // needs the library's screens, which the launch makes
    "turntable1.loadNextTrack", "turntable2.loadNextTrack",   // needs the shared automix controller
    "turntable1.loadPreviousTrack", "turntable2.loadPreviousTrack",
    "turntable1.bpmRestoreAnalyzed", "turntable2.bpmRestoreAnalyzed",   // need a tempo and a downbeat set by hand
    "turntable1.downBeatRestoreAnalyzed", "turntable2.downBeatRestoreAnalyzed",
    "turntable1.downBeat", "turntable2.downBeat",   // off the grid it asks the analysis for a new grid
    "turntable1.toggleVideoSizeToFit", "turntable2.toggleVideoSizeToFit",   // needs a picture that can be fitted
};

/// A pad's audio side that stands a second into the pad.
class EveryKeyPadTime final : public platform::Object {
    // The macro declares staticClassInfo, which is why it can be defined outside the class below.
    QB_OBJECT(EveryKeyPadTime)
public:
    // Answers one key itself and leaves the others to the base class, so the object still behaves
    // as a plain platform::Object for them.
    platform::Value valueForKey(const platform::Key& key) override
    {
        return key.name() == "currentTimeInSeconds" ? platform::Value(1.0f) : platform::Object::valueForKey(key);
    }
};

const platform::ClassInfo& EveryKeyPadTime::staticClassInfo()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Asking for the parent's info here makes sure that one exists first.
    static const auto info = platform::ClassInfo::describe<EveryKeyPadTime>("EveryKeyPadTime", platform::Object::staticClassInfo());
    return info;
}

/// A library that counts what it is asked and shows once asked to.
class EveryKeyLibrary final : public platform::Object, public QBMidiLibraryControl {
    QB_OBJECT(EveryKeyLibrary)
public:
    // Does not count: asking is no change, and a key that merely asks must leave the fingerprint
    // as it was.
    bool isShowingLibrary() const override { return showing; }
    // Changes the flag as well as the counter, so the fingerprint differs on both.
    void dismissLibrary() override { showing = false; ++calls; }
    void externalControlUp() override { ++calls; }
    void externalControlDown() override { ++calls; }
    void externalControlPreviousSection() override { ++calls; }
    void externalControlNextSection() override { ++calls; }
    void externalControlPreviousSource() override { ++calls; }
    void externalControlNextSource() override { ++calls; }
    void externalControlBack() override { ++calls; }
    void externalControlTogglePreview() override { ++calls; }
    // The deck passed in is ignored; that the request arrived is enough for the fingerprint.
    void externalControlSelectWithTurntable(platform::Ref<Turntable>) override { ++calls; }
    void chooseTrack(std::int32_t, platform::Ref<Turntable>) override
    {
        // The library already shows at the start of a round, so in that case it is the counter
        // that reveals the call.
        showing = true;
        ++calls;
    }

    bool showing = true;
    // One counter for all requests: the test learns that a key reached the library, not which
    // method it called.
    int calls = 0;
};

const platform::ClassInfo& EveryKeyLibrary::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<EveryKeyLibrary>("EveryKeyLibrary", platform::Object::staticClassInfo());
    return info;
}

/// What a key can change, as one text.
std::string fingerprint(qbtest::ControlModelRig& rig, const EveryKeyLibrary& library)
{
    // Two fingerprints are compared as plain text, so a key whose effect is not written here
    // counts as changing nothing. A new key that touches other state needs its field added.
    // Floating-point values print with the stream's default of six significant digits, so 180.0001
    // reads the same as 180.
    std::ostringstream out;
    out << library.calls << library.showing << '|';
    for (int number : {1, 2}) {
        Turntable& deck = rig.deck(number);
        // Dereferenced without a check: both decks of the rig must have a song loaded.
        Song& song = *deck.song();
        out << deck.isPlaying() << deck.startPosition() << ' ' << deck.positionOffset() << deck.looping() << deck.reverse()
            << deck.autoRepeat() << deck.slipMode() << deck.playingIsTemporary() << deck.isTraditionalCueSettable()
            << deck.preservesPitch() << deck.syncMode() << ' ' << deck.temporarySpeed() << ' ' << deck.autoLoopBeatInterval() << ' '
            << deck.skippingBeatInterval() << ' ' << song.loopStart() << ' ' << song.loopEnd() << ' ' << song.songStart() << ' '
            << song.songEnd() << ' ' << deck.isSyncMaster() << deck.slicerLoopMode() << (deck.spinningAnimation() != nullptr);
        // The ranges here, eight cue points and three out points, are the ones prepare fills.
        for (int cue = 1; cue <= 8; ++cue) out << ' ' << song.cuePoint(cue);
        for (int cue = 1; cue <= 3; ++cue) out << ' ' << song.outPoint(cue) << song.cueRegionActive(cue);
        // The enabled flag goes out beside the value, so a key that switches an effect without
        // moving its value still shows.
        for (const char* name : {"lowEQ", "midEQ", "highEQ", "gain", "pan", "filter", "tempo", "pitch"})
            out << ' ' << deck.effect(name)->currentValue() << deck.effect(name)->isEnabled();
        out << ' ' << deck.jogSeekMode() << deck.jogPitchBendMode() << deck.deckSlip() << deck.scratchingMode() << ' '
            << song.bpm() << ' ' << song.nrOfBeatShift() << ' ' << song.normalizedFirstDownBeatIndex() << song.bpmIsPrecise()
            << song.nonTransparentLoopingMode() << deck.turntableBPMTapper()->canApplyTaps() << deck.recorder()->isRecording()
            << rig.midi->midiTurntableNumber(number)->jogSeekPitchBendMode();
        for (const auto& fx : {deck.fx1(), deck.fx2(), deck.fx3(), deck.optionalFx(), deck.instantFX()})
            out << ' ' << fx->type() << fx->enabled() << fx->parameterValue() << ' ' << fx->wetDryValue();
        const auto& deckState = *deck.view()->state();
        out << ' ' << deckState.waveSlip() << deckState.waveSlice() << deckState.jogwheelSlice() << deckState.showTools()
            << deckState.selectedTool() << deckState.selectedEffectsTool() << deckState.selectedLoopingTool()
            << deck.display()->showElapsedTime() << deck.video()->sizeToFit() << deck.video()->visualizerType();
    }
    // From here on comes the state that belongs to no single deck: mixer, sampler, view, defaults
    // and the control nodes themselves.
    Mixer& mixer = *rig.model->mixer();
    out << '|' << mixer.masterCrossfade() << ' ' << mixer.masterVolume() << ' ' << mixer.preCueVolume() << ' ' << mixer.preCueMix()
        << ' ' << mixer.preCueCrossfade() << mixer.splitCueMode() << mixer.masterCrossfadeStyle() << ' '
        << mixer.masterVideoCrossfade() << ' ' << mixer.video()->transition()->type();
    for (int channel = 1; channel <= 2; ++channel)
        out << ' ' << mixer.volumeEffectForChannel(channel)->currentValue() << mixer.crossfadeAssignmentForChannel(channel)
            << mixer.isPrecueingOnChannel(channel);
    const auto& sampler = *rig.model->sampler();
    // Pad 1 alone is read, which matches the one player node whose keys everyKeyPath collects.
    const SamplePlayer& pad = *sampler.playerNumber(1);
    out << '|' << sampler.volume() << pad.playing() << pad.looping() << pad.startPosition() << ' ' << pad.volume();
    const auto& view = *rig.model->view();
    const auto& state = *view.state();
    out << '|' << view.mode() << state.showTools() << state.showSampler() << state.waveSlice() << state.waveformZoomFactor();
    // Some settings are read from the defaults, not from the model's objects. Of the eight read
    // here and below, prepare gives five a starting value; the three boolean ones keep what they
    // have.
    const auto& defaults = platform::Defaults::standard();
    out << '|' << defaults.doubleForKey("ZADevoridizStartDelay") << defaults.doubleForKey("ZADevoridizStopDelay")
        << defaults.doubleForKey("DJTempoSliderRange") << rig.model->recorder()->isRecording() << rig.model->automix();
    out << '|' << defaults.stringForKey("DJTransitionName") << defaults.floatForKey("DJAutomaticCrossfadeDuration")
        << defaults.boolForKey("DJMidiCrossfadeCuttingMode") << defaults.boolForKey("DJMidiHamsterSwitch")
        << defaults.boolForKey("VJVideoCrossfadeModeSeparate")
        << rig.midi->modifier() << rig.midi->mixer().isCutting();
    return out.str();
}

// Gives the rig a state in which a key has something to change, and has to run before the first
// fingerprint is taken. Volumes and crossfades start between 0 and 1, so that a key driving one to
// either end leaves a difference. Both decks get the same values, which is why the copyTable keys
// are listed as changing nothing.
void prepare(qbtest::ControlModelRig& rig)
{
    for (int number : {1, 2}) {
        Song& song = *rig.deck(number).song();
        // At 120 beats a minute a beat lasts 60 / 120 = 0.5 seconds, and 400 of them fill 200
        // seconds, past the song end of 180 set below.
        qbtest::giveBeats(song, qbtest::evenBeats(0.0, 0.5, 400), 120.0);
        for (int cue = 1; cue <= 8; ++cue) song.setCuePoint(cue, 10.0f * static_cast<float>(cue));
        // Each out point lies two seconds behind its cue: cue 1 at 10 gets 12, cue 3 at 30 gets
        // 32.
        for (int cue = 1; cue <= 3; ++cue) song.setOutPoint(cue, 10.0f * static_cast<float>(cue) + 2.0f);
        song.setSongStart(5.0f);
        song.setSongEnd(180.0f);
        // The loop of two seconds is four beats long and ends before the position set below, so
        // the deck stands outside it.
        song.setLoopStart(40.0f);
        song.setLoopEnd(42.0f);
        // Stands 0.2 seconds past the beat at 50.0, which is also cue 5. A jump to any cue, or a
        // snap to the beat, therefore moves the deck.
        rig.setPosition(number, 50.2f);
        // The effects start away from 0, and the tempo away from 1, so that a key which resets one
        // of them is noticed.
        rig.deck(number).effect("gain")->setCurrentValue(3.0f);
        rig.deck(number).effect("lowEQ")->setCurrentValue(-3.0f);
        rig.deck(number).effect("midEQ")->setCurrentValue(-3.0f);
        rig.deck(number).effect("highEQ")->setCurrentValue(-3.0f);
        rig.deck(number).effect("pan")->setCurrentValue(0.3f);
        rig.deck(number).effect("filter")->setCurrentValue(0.3f);
        rig.deck(number).effect("pitch")->setCurrentValue(2.0f);
        rig.deck(number).effect("tempo")->setCurrentValue(1.01f);
        rig.deck(number).setSkippingBeatInterval(2.0f);
        rig.deck(number).setAutoLoopBeatInterval(2.0f);
        for (const auto& fx : {rig.deck(number).fx1(), rig.deck(number).fx2(), rig.deck(number).fx3()}) fx->setParameterValue(0.3f);
        // The fingerprint reads this flag, so a key that clears it shows up.
        rig.deck(number).turntableBPMTapper()->setCanApplyTaps(true);
    }
    Mixer& mixer = *rig.model->mixer();
    mixer.setPreCueingPossible(true);
    mixer.setMasterCrossfade(0.3f);
    mixer.setMasterVolume(0.5f);
    mixer.setMasterVideoCrossfade(0.3f);
    mixer.setPreCueVolume(0.5f);
    mixer.setPreCueMix(0.3f);
    mixer.setPreCueCrossfade(0.3f);
    mixer.volumeEffectForChannel(1)->setCurrentValue(0.5f);
    mixer.volumeEffectForChannel(2)->setCurrentValue(0.5f);
    rig.setting("DJTransitionName", std::string("DJEQTransition"));
    rig.setting("DJAutomaticCrossfadeDuration", 5.0f);
    rig.model->view()->setMode(2);   // the mode whose zoom can go both ways
    rig.model->view()->state()->setWaveformZoomFactor(1);
    rig.setting("ZADevoridizStartDelay", 1.0);
    rig.setting("ZADevoridizStopDelay", 1.0);
    rig.setting("DJTempoSliderRange", 0.08);
    SamplePlayer& pad = *rig.model->sampler()->playerNumber(1);
    pad.setLoadingStatus(SamplePlayer::loaded);
    // Playing from the start, so that a key which stops the pad makes a difference.
    pad.setPlaying(true);
    pad.setStartPosition(1.0f);
}

// Builds a rig just to ask its nodes for their keys, and returns plain strings that do not depend
// on it. A path is the node's name, a dot and the key: "mixer" and "transitionLeft" give
// "mixer.transitionLeft".
std::vector<std::string> everyKeyPath()
{
    qbtest::ControlModelRig rig;
    std::vector<std::string> paths;
    // The nodes are raw pointers into the rig, which has to live through the loop. The list is
    // kept by hand: keys of a node that is not named here are not tested.
    for (const auto& [node, name] : std::vector<std::pair<QBMidiModelNode*, std::string>>{
             {&rig.midi->application(), "application"},
             {rig.midi->midiTurntableNumber(1), "turntable1"},
             {rig.midi->midiTurntableNumber(2), "turntable2"},
             {&rig.midi->mixer(), "mixer"},
             {&rig.midi->musicLibrary(), "musicLibrary"},
             {&rig.midi->sampler(), "sampler"},
             {rig.midi->sampler().playerNumber(1), "sampler.player1"}})
        for (const std::string& key : node->controlKeys()) paths.push_back(name + "." + key);
    return paths;
}

// Runs one round for each path and compares three fingerprints: before the press, right after it,
// and some time after the release. Paths whose three texts agree are gathered and checked against
// kNeedStateNotSet at the end, so a single run reports all of them.
TEST(QBMidiEveryKeyTest, EveryDeclaredKeyPressedAndReleasedChangesTheModelOrNeedsAStateNamedHere)
{
    const std::vector<std::string> paths = everyKeyPath();
    // A lower bound, so new keys pass, while a node that stops reporting its keys ends the test
    // here instead of quietly shortening the loop. Removing keys on purpose may mean lowering it.
    ASSERT_GE(paths.size(), 689u);   // every key of the nodes below
    std::vector<std::string> unchanged;
    // Holds no state, so one object can serve all rounds.
    const auto padTime = platform::make<EveryKeyPadTime>();
    for (const std::string& path : paths) {
        // A new rig for each key keeps what one key changed in the model out of the next round.
        qbtest::ControlModelRig rig;
        prepare(rig);
        // The node below receives a raw pointer; this reference keeps the library alive through
        // the round.
        const auto library = platform::make<EveryKeyLibrary>();
        rig.midi->musicLibrary().setLibraryControl(library.get());
        rig.model->sampler()->playerNumber(1)->setAudioTimeDelegate(padTime);
        // Taken after the library and the time delegate are in place, so the setup itself does not
        // count as a change.
        const std::string before = fingerprint(rig, *library);
        // Starts after the setup and ends with the round, so the count below belongs to this path.
        platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        // 127 is the highest value a MIDI data byte can carry; the 0 further down is the release.
        rig.set(path, 127.0);
        // Read before time advances, to catch a change that lasts only while the key is held.
        const std::string pressed = fingerprint(rig, *library);
        rig.advance(0.3);
        rig.set(path, 0.0);
        // Gives changes that need time to run a chance to arrive before the last fingerprint.
        rig.advance(2.0);
        const std::string released = fingerprint(rig, *library);
        // A path the model does not know would otherwise look like a key that changes nothing.
        EXPECT_EQ(log.count("undefined key"), 0u) << path;
        // Both texts must equal the first. A key that switches something on when pressed and off
        // when released ends where it began, but counts as changing the model because the middle
        // text differs.
        if (pressed == before && released == before) unchanged.push_back(path);
    }
    // The set is a permission, not an expectation: a listed key that does change something passes
    // too.
    for (const std::string& path : unchanged) EXPECT_TRUE(kNeedStateNotSet.contains(path)) << path << " changed nothing";
    // Keeps the set in step with the nodes: an entry whose key was renamed or removed fails here.
    for (const std::string& path : kNeedStateNotSet)
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path << " is no declared key";
}

}  // namespace
