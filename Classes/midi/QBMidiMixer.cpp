/*
 * Turns MIDI control names into changes of the mixer, the automatic transitions and the video
 * crossfader. performControlKey finds the name in a shared static table and calls its function
 * with the node, the incoming value and a stored integer such as a channel. Continuous controls
 * write a fraction straight to the mixer, while cuts, kills and held steps need both the press and
 * the release. Named timers drive the auto-cut and the modifier cutting, and the presence of the
 * auto-cut timer is itself state: together with m_modifierCutting it decides the observable
 * cutting flag. Positions to return to are saved before a cut or kill moves anything.
 */
#include "Classes/midi/QBMidiMixer.h"

#include "Classes/core/Effect.h"
#include "Classes/core/Mixer.h"
#include "Classes/core/MixerVideo.h"
#include "Classes/core/VideoTransition.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableBeatNavigation.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/automix/VJVideoTransition.h"
#include "Classes/midi/DJMidiModelUtilities.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCuttingModeKey = "DJMidiCrossfadeCuttingMode";
constexpr const char* kHamsterSwitchKey = "DJMidiHamsterSwitch";
constexpr const char* kTransitionNameKey = "DJTransitionName";
constexpr const char* kCrossfadeDurationKey = "DJAutomaticCrossfadeDuration";
constexpr const char* kVideoCrossfadeModeSeparateKey = "VJVideoCrossfadeModeSeparate";
// There is no separate flag for a running auto-cut: hasTimer with this name answers that.
const std::string kAutoCutTimer = "cutCrossfadeAuto";
const std::string kModifierCuttingTimer = "modifierCutting";
// A modifier cutting ends this long after the last jog move.
constexpr platform::Duration kModifierCuttingTimeout = std::chrono::seconds(1);
// Cuts a beat of the slow auto-cut, which a modifier cutting runs.
constexpr std::int32_t kModifierCutsPerBeat = 4;

// The rate also identifies the key: a release stops the auto-cut only if its rate is the one now
// running.
struct AutoCutKey {
    const char* key;
    std::int32_t cutsPerBeat;
};
constexpr AutoCutKey kAutoCutKeys[] = {
    {"cutCrossfadeAutoSlower", 2}, {"cutCrossfadeAutoSlow", 4}, {"cutCrossfadeAutoFast", 8},
    {"cutCrossfadeAutoTripletSlow", 3}, {"cutCrossfadeAutoTripletFast", 6},
};

// Negative lengths become zero, so a computed delay cannot lie in the past.
platform::Duration seconds(double value)
{
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(std::max(value, 0.0)));
}

bool anyControllerActive()
{
    return QBMidiController::sharedMidiController().midiActive();
}

float mixerFraction(double value)
{
    return DJMidiModelUtilities::valueToStandardInterval(static_cast<float>(value));
}

struct TransitionKey {
    const char* key;
    const char* transition;
};
// Choosing one of these only stores its transition name in the defaults; it starts no transition.
constexpr TransitionKey kTransitionTypes[] = {
    {"transitionTypeStandard", "DJTransition"},        {"transitionTypeBackspin", "DJBackspinTransition"},
    {"transitionTypeEcho", "DJEchoTransition"},        {"transitionTypeBrake", "DJSlowDownTransition"},
    {"transitionTypeReverse", "DJReverseTransition"},  {"transitionTypeRandom", "DJRandomTransition"},
};

}  // namespace

// Cutting is published read-only: observers can follow it, but it changes through setIsCutting
// alone.
const platform::ClassInfo& QBMidiMixer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiMixer>("QBMidiMixer", QBMidiModelNode::staticClassInfo())
                                 .readOnly(kIsCutting, &QBMidiMixer::isCutting);
    return info;
}

const QBMidiMixer::Table& QBMidiMixer::table()
{
    using Node = QBMidiMixer;
    // Built once and shared by all nodes, so the functions capture nothing and take the node and
    // their argument as parameters. A loop index or channel must therefore travel as that
    // argument.
    static const Table keys = [] {
        Table t;
        t.add("crossfade", [](Node& n, double v, int) { n.crossfade(v); });
        t.add("crossfadeLeft", [](Node& n, double v, int) {
            if (isPress(v)) n.crossfadeTo(0.0f);
        });
        t.add("crossfadeMiddle", [](Node& n, double v, int) {
            if (isPress(v)) n.crossfadeTo(0.5f);
        });
        t.add("crossfadeRight", [](Node& n, double v, int) {
            if (isPress(v)) n.crossfadeTo(1.0f);
        });
        t.add("crossfadeLeftStepwise", [](Node& n, double v, int) {
            // A running ramp would keep moving the crossfader against the steps, so the press ends
            // it first.
            if (isPress(v)) QBRampController::sharedRampController()->stopRamping();
            n.stepWhileHeld("masterCrossfadeEffect", v, -0.02f);
        });
        t.add("crossfadeRightStepwise", [](Node& n, double v, int) {
            if (isPress(v)) QBRampController::sharedRampController()->stopRamping();
            n.stepWhileHeld("masterCrossfadeEffect", v, 0.02f);
        });
        t.add("transitionLeft", [](Node&, double v, int) {
            if (isPress(v)) QBRampController::sharedRampController()->crossfadeLeft();
        });
        t.add("transitionMiddle", [](Node&, double v, int) {
            if (isPress(v)) QBRampController::sharedRampController()->crossfadeMid();
        });
        t.add("transitionRight", [](Node&, double v, int) {
            if (isPress(v)) QBRampController::sharedRampController()->crossfadeRight();
        });
        t.add("transitionActiveToInactive", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            const auto ramp = QBRampController::sharedRampController();
            // Exactly in the middle counts as left, so 0.5 ramps to the right.
            if (n.mixer().masterCrossfade() <= 0.5f) ramp->crossfadeRight();
            else ramp->crossfadeLeft();
        });
        t.add("cutCrossfade", [](Node& n, double v, int) { n.cut(v); });
        for (int i = 0; i < static_cast<int>(std::size(kAutoCutKeys)); ++i)
            t.add(kAutoCutKeys[i].key, [](Node& n, double v, int a) { n.autoCut(v, kAutoCutKeys[a].cutsPerBeat); }, i);
        t.add("midiCrossfadeCuttingModeToggle", [](Node&, double v, int) {
            auto& defaults = platform::Defaults::standard();
            if (isPress(v)) defaults.setBoolForKey(!defaults.boolForKey(kCuttingModeKey), kCuttingModeKey);
        });
        t.add("midiHamsterSwitchToggle", [](Node&, double v, int) {
            auto& defaults = platform::Defaults::standard();
            if (isPress(v)) defaults.setBoolForKey(!defaults.boolForKey(kHamsterSwitchKey), kHamsterSwitchKey);
        });
        t.add("crossfadeStyle", [](Node& n, double v, int) { n.crossfadeStyle(v); });
        for (int channel = 1; channel <= 4; ++channel) {
            const std::string prefix = "crossfadeAssignment" + std::to_string(channel);
            t.add(prefix + "Left", [](Node& n, double v, int c) {
                if (isPress(v)) n.assign(c, 1);
            }, channel);
            t.add(prefix + "Right", [](Node& n, double v, int c) {
                if (isPress(v)) n.assign(c, 2);
            }, channel);
            t.add(prefix + "Through", [](Node& n, double v, int c) {
                if (isPress(v)) n.assign(c, 0);
            }, channel);
            // Odd channels toggle the left side (1) and even ones the right (2), each against
            // through (0).
            t.add(prefix + "Toggle", [](Node& n, double v, int c) {
                if (isPress(v)) n.toggleAssignment(c, c % 2 == 1 ? 1 : 2);
            }, channel);
        }
        t.addFamily("lineVolume%d", 1, 4, [](Node& n, double v, int c) {
            if (const auto volume = n.mixer().volumeEffectForChannel(c)) volume->setCurrentValue(mixerFraction(v));
        });
        // Channels 3 and 4 have no volume control: their steps change nothing.
        t.addFamily("lineVolume%dPlus", 1, 4, [](Node& n, double v, int c) {
            // The timer name is also the mixer property that stepWhileHeld reads, so it must match
            // the property key exactly.
            if (n.mixer().volumeEffectForChannel(c)) n.stepWhileHeld("volumeEffectChannel" + std::to_string(c), v, 0.04f);
        });
        t.addFamily("lineVolume%dMinus", 1, 4, [](Node& n, double v, int c) {
            if (n.mixer().volumeEffectForChannel(c)) n.stepWhileHeld("volumeEffectChannel" + std::to_string(c), v, -0.04f);
        });
        t.addFamily("lineVolume%dKill", 1, 4, [](Node& n, double v, int c) { n.lineVolumeKill(c, v); });
        t.add("activeLineVolumeKill", [](Node& n, double v, int) { n.activeLineVolumeKill(v); });
        t.add("masterLevel", [](Node& n, double v, int) { n.mixer().setMasterVolume(mixerFraction(v)); });
        t.add("masterLevelPlus", [](Node& n, double v, int) { n.stepWhileHeld("masterVolume", v, 0.04f); });
        t.add("masterLevelMinus", [](Node& n, double v, int) { n.stepWhileHeld("masterVolume", v, -0.04f); });
        t.add("monitorLevel", [](Node& n, double v, int) { n.mixer().setPreCueVolume(mixerFraction(v)); });
        t.add("monitorLevelPlus", [](Node& n, double v, int) { n.stepWhileHeld("preCueVolume", v, 0.04f); });
        t.add("monitorLevelMinus", [](Node& n, double v, int) { n.stepWhileHeld("preCueVolume", v, -0.04f); });
        t.add("monitorLevelMuteOnOff", [](Node& n, double v, int) { n.monitorMuteOnOff(v); });
        t.add("monitorMix", [](Node& n, double v, int) { n.mixer().setPreCueMix(mixerFraction(v)); });
        t.add("monitorMixToCue", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().setPreCueMix(0.0f);
        });
        t.add("monitorMixToMiddle", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().setPreCueMix(0.5f);
        });
        t.add("monitorMixToMix", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().setPreCueMix(1.0f);
        });
        t.add("monitorMixToggle", [](Node& n, double v, int) {
            // Any mix short of full goes to full first: 0.5 becomes 1.0, and the next press gives
            // 0.0.
            if (isPress(v)) n.mixer().setPreCueMix(n.mixer().preCueMix() < 1.0f ? 1.0f : 0.0f);
        });
        t.add("monitorSelect", [](Node& n, double v, int) { n.mixer().setPreCueCrossfade(mixerFraction(v)); });
        t.add("monitorCrossfadeLeft", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().setPreCueCrossfade(0.0f);
        });
        t.add("monitorCrossfadeMiddle", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().setPreCueCrossfade(0.5f);
        });
        t.add("monitorCrossfadeRight", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().setPreCueCrossfade(1.0f);
        });
        // This follows the control's value instead of toggling: 127 turns the split on, every
        // other value turns it off.
        t.add("monitorSplitCueMode", [](Node& n, double v, int) { n.mixer().setSplitCueMode(static_cast<int>(v) == 127); });
        t.addFamily("monitorActive%d", 1, 4, [](Node& n, double v, int c) {
            if (isPress(v)) n.mixer().setIsPrecueing(!n.mixer().isPrecueingOnChannel(c), c);
        });
        for (int i = 0; i < static_cast<int>(std::size(kTransitionTypes)); ++i)
            t.add(kTransitionTypes[i].key, [](Node&, double v, int a) {
                if (isPress(v)) platform::Defaults::standard().setObjectForKey(kTransitionTypes[a].transition, kTransitionNameKey);
            }, i);
        t.add("transitionTypeUp", [](Node&, double v, int) {
            if (isPress(v)) QBRampController::sharedRampController()->selectNextTransition();
        });
        t.add("transitionTypeDown", [](Node&, double v, int) {
            if (isPress(v)) QBRampController::sharedRampController()->selectPreviousTransition();
        });
        // The video crossfader.
        t.add("videoCrossfade", [](Node& n, double v, int) {
            // The value is cut to a whole number before it is scaled, unlike the other continuous
            // controls here.
            n.mixer().setMasterVideoCrossfade(mixerFraction(static_cast<int>(v)));
            // The member is tested directly because videoTransition() would create a transition
            // just to find it idle.
            if (n.m_videoTransition && n.m_videoTransition->isAnimating()) n.m_videoTransition->stopTransition();
        });
        t.add("videoCrossfadeModeSeparate", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            auto& defaults = platform::Defaults::standard();
            defaults.setBoolForKey(!defaults.boolForKey(kVideoCrossfadeModeSeparateKey), kVideoCrossfadeModeSeparateKey);
            // The mixer brings the video crossfader back in line when the separate mode ends.
            n.mixer().setMasterCrossfade(n.mixer().masterCrossfade());
        });
        t.add("videoTransitionLeft", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            // Read at each press, so a changed duration applies from the next transition on.
            n.videoTransition().setCrossfadeDuration(platform::Defaults::standard().floatForKey(kCrossfadeDurationKey));
            n.videoTransition().crossfadeLeft();
        });
        t.add("videoTransitionRight", [](Node& n, double v, int) {
            if (!isPress(v)) return;
            n.videoTransition().setCrossfadeDuration(platform::Defaults::standard().floatForKey(kCrossfadeDurationKey));
            n.videoTransition().crossfadeRight();
        });
        t.add("cutVideoCrossfade", [](Node& n, double v, int) { n.cutVideo(v); });
        t.add("videoTransitionTypeNext", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().video()->transition()->nextType();
        });
        t.add("videoTransitionTypePrev", [](Node& n, double v, int) {
            if (isPress(v)) n.mixer().video()->transition()->prevType();
        });
        t.add("videoTransitionTypeRotary", [](Node& n, double v, int) {
            // The value is a signed count of steps: 3 calls nextType three times, -2 calls
            // prevType twice, and 0 does nothing.
            const auto transition = n.mixer().video()->transition();
            for (int step = static_cast<int>(v); step > 0; --step) transition->nextType();
            for (int step = static_cast<int>(v); step < 0; ++step) transition->prevType();
        });
        t.add("transitionDurationUp", [](Node& n, double v, int) { n.transitionDurationStep(v, 1); });
        t.add("transitionDurationDown", [](Node& n, double v, int) { n.transitionDurationStep(v, -1); });
        return t;
    }();
    return keys;
}

QBMidiMixer::QBMidiMixer(QBMidiModel* parent, DJModel& model, bool deviceModel)
    : QBMidiModelNode(parent), m_model(model), m_deviceModel(deviceModel)
{
    // Other nodes do not observe the two settings, just as crossfade applies them for a device
    // model only.
    if (!m_deviceModel) return;
    // A hardware crossfader takes a changed meaning at once.
    auto& defaults = platform::Defaults::standard();
    // The callbacks capture this, so the observations are kept as members and must not outlive the
    // node.
    m_cuttingModeObservation = defaults.observe(kCuttingModeKey, platform::Observe::none, [this](const platform::Change&) { settingChanged(); });
    m_hamsterObservation = defaults.observe(kHamsterSwitchKey, platform::Observe::none, [this](const platform::Change&) { settingChanged(); });
}

QBMidiMixer::~QBMidiMixer()
{
    // Ends a running animation so that it does not go on moving the video crossfader after its
    // owner is gone.
    if (m_videoTransition && m_videoTransition->isAnimating()) m_videoTransition->stopTransition();
}

// Creates the transition on first use and keeps it for later ones. Both callers set the duration
// before they start it.
VJVideoTransition& QBMidiMixer::videoTransition()
{
    if (!m_videoTransition) {
        m_videoTransition = platform::make<VJVideoTransition>(3.0);
        m_videoTransition->setModel(&m_model);
    }
    return *m_videoTransition;
}

void QBMidiMixer::cutVideo(double value)
{
    Mixer& m = mixer();
    // The side is read back from the position on press and release alike. That is why a press
    // stops at 0.51 or 0.49 and not at 0.5: from 1.0 it goes to 0.51, which still reads as right,
    // so the release returns to 1.0.
    const bool rightSide = m.masterVideoCrossfade() > 0.5f;
    if (isPress(value)) {
        // Presses are counted because several controls may hold the cut at once.
        ++m_videoCutPressCount;
        m.setMasterVideoCrossfade(rightSide ? 0.51f : 0.49f);
        return;
    }
    // A release without a counted press must not move the crossfader or take the count below zero.
    if (m_videoCutPressCount <= 0) return;
    // The comparison sees the count before it drops, so only the last release moves the crossfader
    // to its end.
    if (m_videoCutPressCount-- == 1) m.setMasterVideoCrossfade(rightSide ? 1.0f : 0.0f);
}

void QBMidiMixer::setIsCutting(bool cutting)
{
    // An unchanged value sends no notice, so callers may recompute the flag as often as they like.
    if (cutting == m_isCutting) return;
    // Must be created before the field changes; it lives until the end of the scope and so
    // brackets the assignment.
    const platform::ChangeNotice notice(*this, kIsCutting);
    m_isCutting = cutting;
}

std::vector<std::string> QBMidiMixer::controlKeys() const
{
    return {table().names().begin(), table().names().end()};
}

// The result tells whether the name is known, not whether anything changed: a release that a
// press-only key ignores still returns true.
bool QBMidiMixer::performControlKey(std::string_view key, double value)
{
    const Table::Entry* entry = table().find(key);
    if (!entry) return false;
    entry->set(*this, value, entry->argument);
    return true;
}

Mixer& QBMidiMixer::mixer() const
{
    // The model must have a mixer whenever a control is performed, since the pointer is
    // dereferenced unchecked.
    return *m_model.mixer();
}

void QBMidiMixer::settingChanged()
{
    // Plays the last raw value again, so the crossfader takes the position it has under the new
    // settings without being touched.
    crossfade(m_lastCrossfadeValue);
}

void QBMidiMixer::crossfade(double value)
{
    float x = mixerFraction(value);
    const auto ramp = QBRampController::sharedRampController();
    if (ramp->isRamping()) {
        // A hardware crossfader does not disturb an automix transition.
        if (m_model.automix()) {
            // The value is still remembered, so a later change of a setting starts from where the
            // hardware really stands.
            m_lastCrossfadeValue = value;
            return;
        }
        ramp->stopRamping();
    } else if (m_deviceModel && anyControllerActive()) {
        auto& defaults = platform::Defaults::standard();
        // Cutting mode leaves three positions: 0.2 and 0.9 both become 0.5, while exact 0 and 1
        // pass through.
        if (defaults.boolForKey(kCuttingModeKey) && x > 0.0f && x < 1.0f) x = 0.5f;
        // Mirrors the direction, so 0.25 becomes 0.75; the 0.5 of cutting mode stays where it is.
        if (defaults.boolForKey(kHamsterSwitchKey)) x = 1.0f - x;
    }
    mixer().setMasterCrossfade(x);
    // Stores the raw value and not x; otherwise settingChanged would mirror an already mirrored
    // position.
    m_lastCrossfadeValue = value;
}

// The position is used as given: neither cutting mode nor the hamster switch applies, and the
// remembered hardware value stays unchanged.
void QBMidiMixer::crossfadeTo(float position)
{
    QBRampController::sharedRampController()->stopRamping();
    mixer().setMasterCrossfade(position);
}

void QBMidiMixer::stepWhileHeld(const std::string& timerKey, double value, float delta)
{
    // Each step returns false once clamping leaves the value unchanged. From 0.98 a step of 0.04
    // gives 1.0 and true; the next finds 1.0 again and returns false.
    repeatWhileHeld(timerKey, value, delta, [this, timerKey, delta] {
        Mixer& m = mixer();
        // The crossfader goes through the mixer's own setter, so this case must come before the
        // general one for effects.
        if (timerKey == "masterCrossfadeEffect") {
            const float current = m.masterCrossfade();
            const float next = std::clamp(current + delta, 0.0f, 1.0f);
            if (next == current) return false;
            m.setMasterCrossfade(next);
            return true;
        }
        const platform::Value held = m.valueForKey(timerKey);
        // An effect is clamped to its own range; the plain numbers further down are taken to run
        // from 0 to 1.
        if (auto* effect = held.as<Effect>()) {
            const float current = effect->currentValue();
            const float next = std::clamp(current + delta, effect->minValue(), effect->maxValue());
            if (next == current) return false;
            effect->setCurrentValue(next);
            return true;
        }
        const float current = held.toFloat();
        const float next = std::clamp(current + delta, 0.0f, 1.0f);
        if (next == current) return false;
        m.setValueForKey(platform::Value(next), timerKey);
        return true;
    });
}

// Works as cutVideo does, but on the audio crossfader. autoCut also reads the press count, to see
// whether a cut key is still held when it ends.
void QBMidiMixer::cut(double value)
{
    Mixer& m = mixer();
    const bool rightSide = m.masterCrossfade() > 0.5f;
    if (isPress(value)) {
        ++m_cutPressCount;
        m.setMasterCrossfade(rightSide ? 0.51f : 0.49f);
        return;
    }
    if (m_cutPressCount <= 0) return;
    if (m_cutPressCount-- == 1) m.setMasterCrossfade(rightSide ? 1.0f : 0.0f);
}

std::int32_t QBMidiMixer::cutDeckNumber() const
{
    // The deck under a hand is the one cut in; else the crossfader's far side is cut.
    const auto one = m_model.turntableNumber(1);
    const auto two = m_model.turntableNumber(2);
    // Deck 1 is asked first, so with a hand on both decks the answer is 2.
    if (one && one->isHandOnTurntable()) return 2;
    if (two && two->isHandOnTurntable()) return 1;
    return mixer().masterCrossfade() > 0.5f ? 2 : 1;
}

// Call this after each change to the auto-cut timer or to m_modifierCutting, or observers keep the
// old state.
void QBMidiMixer::updateIsCutting()
{
    setIsCutting(hasTimer(kAutoCutTimer) || m_modifierCutting);
}

void QBMidiMixer::autoCut(double value, std::int32_t cutsPerBeat)
{
    Mixer& m = mixer();
    if (!isPress(value)) {
        // If a key with 8 cuts a beat took over from one with 4, releasing the first changes
        // nothing; only the release for 8 stops the cutting.
        if (!hasTimer(kAutoCutTimer) || m_autoCutCutsPerBeat != cutsPerBeat) return;
        // With a cut key still down the crossfader rests just past the middle, as that key's press
        // would leave it; otherwise it returns to the saved position.
        if (m_cutPressCount > 0) m.setMasterCrossfade(m_autoCutTurntableNr == 2 ? 0.51f : 0.49f);
        else m.setMasterCrossfade(m_cachedCrossfadeValue);
        cancelTimer(kAutoCutTimer);
        updateIsCutting();
        return;
    }
    // Saved only when no auto-cut is running; a second key would otherwise save a position the
    // cutting itself had set.
    if (!hasTimer(kAutoCutTimer)) m_cachedCrossfadeValue = m.masterCrossfade();
    const std::int32_t number = cutDeckNumber();
    const auto deck = m_model.turntableNumber(number);
    if (!deck) return;
    double beat = deck->song()->durationOfBeat();
    // A song without a usable beat length is cut as if a beat lasted 0.5 seconds, which is 120
    // beats a minute.
    if (beat <= 0.0) beat = 0.5;
    const auto tempo = deck->effect("tempo");
    // A missing or non-positive tempo counts as normal speed, which also keeps the next division
    // away from zero.
    const double speed = tempo && tempo->currentValue() > 0.0f ? tempo->currentValue() : 1.0;
    // A beat of 0.5 s at speed 1.25 with 4 cuts a beat gives 0.1 s a cut, so the timer ticks every
    // 0.05 s.
    const double cut = beat / speed / cutsPerBeat;
    m_autoCutTurntableNr = number;
    m_autoCutCutsPerBeat = cutsPerBeat;
    // Two ticks a cut: the cut deck's end, then just past the middle.
    scheduleRepeating(kAutoCutTimer, seconds(cut / 2.0), [this, number] {
        Mixer& mix = mixer();
        const float x = mix.masterCrossfade();
        // The exact comparison works because the ticks set exactly 0 or 1. Any other position,
        // including the one at the start, goes to the end first.
        if (x == 0.0f || x == 1.0f) mix.setMasterCrossfade(number == 1 ? 0.49f : 0.51f);
        else mix.setMasterCrossfade(number == 1 ? 0.0f : 1.0f);
        return true;
    });
    // The first cut falls on the beat.
    const double now = deck->currentAudioTime();
    double untilBeat = std::fabs(TurntableBeatNavigation::closestBeat(*deck, QBSyncUtilities::Flag::next) - now);
    // A beat five seconds or more away is not waited for; the cutting then starts at once.
    if (untilBeat >= 5.0) untilBeat = 0.0;
    // Whole cuts are taken off the wait, leaving less than one cut: 0.37 s with cuts of 0.1 s
    // leaves 0.07 s. The timer must already be scheduled, as this only moves its first tick.
    setTimerFireDate(kAutoCutTimer, platform::RunLoop::current().now() + seconds(untilBeat - cut * std::floor(untilBeat / cut)));
    updateIsCutting();
}

void QBMidiMixer::setupModifierCuttingForTurntableNr(std::int32_t number)
{
    const bool wasCutting = isCutting();
    // Each further call only pushes the timeout back; a new timer is scheduled when there is none
    // to move.
    if (!moveTimer(kModifierCuttingTimer, kModifierCuttingTimeout))
        scheduleOnce(kModifierCuttingTimer, kModifierCuttingTimeout, [this] { stopModifierCutting(); });
    m_modifierCutting = true;
    if (wasCutting) return;
    // Kept in the effect because autoCut saves a position of its own, and by then the crossfader
    // has already been moved.
    if (const auto effect = mixer().masterCrossfadeEffect()) effect->setCachedValue(mixer().masterCrossfade());
    // Comes before autoCut, which takes its side from the crossfader's position when no hand is on
    // a deck.
    crossfade(number == 1 ? 127.0 : 0.0);
    autoCut(127.0, kModifierCutsPerBeat);
}

void QBMidiMixer::stopModifierCutting()
{
    if (!m_modifierCutting) return;
    // Cleared first, so that the update inside autoCut no longer counts the modifier cutting.
    m_modifierCutting = false;
    // Acts as the release of the press made at the start, so the rate must be the same for it to
    // stop the timer.
    autoCut(0.0, kModifierCutsPerBeat);
    // Must follow autoCut, whose release writes the position saved after the move to the end; this
    // brings back the one from before it.
    if (const auto effect = mixer().masterCrossfadeEffect()) mixer().setMasterCrossfade(effect->cachedValue());
    // Matters when the cutting is stopped before its timeout has run out.
    cancelTimer(kModifierCuttingTimer);
    updateIsCutting();
}

void QBMidiMixer::lineVolumeKill(std::int32_t channel, double value)
{
    // Channels 3 and 4 keep no saved volume: their kill keys change nothing.
    if (channel < 1 || channel > 2) return;
    const auto volume = mixer().volumeEffectForChannel(channel);
    if (!volume) return;
    float& saved = m_cachedLineVolumes[static_cast<std::size_t>(channel - 1)];
    if (isPress(value)) {
        // The volume must be saved before the next line lowers it, since the release restores from
        // here.
        saved = volume->currentValue();
        volume->setCurrentValue(volume->minValue());
    } else {
        volume->setCurrentValue(saved);
    }
}

// Uses a saved value of its own, so it does not overwrite what the per-channel kill keys have
// stored.
void QBMidiMixer::activeLineVolumeKill(double value)
{
    const auto deck = m_model.activeTurntable();
    const auto volume = deck ? mixer().volumeEffectForChannel(deck->turntableNumber()) : nullptr;
    if (!volume) return;
    if (isPress(value)) {
        m_cachedActiveLineVolume = volume->currentValue();
        volume->setCurrentValue(volume->minValue());
    } else {
        volume->setCurrentValue(m_cachedActiveLineVolume);
    }
}

void QBMidiMixer::monitorMuteOnOff(double value)
{
    if (!isPress(value)) return;
    Mixer& m = mixer();
    // The current level decides the direction: 0.6 is saved and muted, and the next press brings
    // 0.6 back. With nothing saved, the level becomes 1.0.
    if (m.preCueVolume() > 0.0f) {
        m_cachedPreCueVolume = m.preCueVolume();
        m.setPreCueVolume(0.0f);
    } else {
        m.setPreCueVolume(m_cachedPreCueVolume > 0.0f ? m_cachedPreCueVolume : 1.0f);
    }
}

void QBMidiMixer::transitionDurationStep(double value, int step)
{
    repeatWhileHeld("transitionDuration", value, step, [step] {
        auto& defaults = platform::Defaults::standard();
        const float current = defaults.floatForKey(kCrossfadeDurationKey);
        // The stored duration must equal a list entry exactly. One that matches none goes to the
        // first entry, whichever way the step points.
        const auto at = std::find(kTransitionDurations.begin(), kTransitionDurations.end(), current);
        std::ptrdiff_t index = 0;
        if (at != kTransitionDurations.end())
            index = std::clamp<std::ptrdiff_t>(at - kTransitionDurations.begin() + step, 0,
                                               static_cast<std::ptrdiff_t>(kTransitionDurations.size()) - 1);
        defaults.setFloatForKey(kTransitionDurations[static_cast<std::size_t>(index)], kCrossfadeDurationKey);
        return true;  // at either end the value stays until the release
    });
}

void QBMidiMixer::crossfadeStyle(double value)
{
    const int v = static_cast<int>(value);
    // After truncation, values up to 12 give style 0, 13 to 76 style 3, 77 to 114 style 1, and
    // higher ones style 2.
    std::int32_t style = 2;
    if (v <= 12) style = 0;
    else if (v <= 76) style = 3;
    else if (v <= 114) style = 1;
    mixer().setMasterCrossfadeStyle(style);
}

void QBMidiMixer::assign(std::int32_t channel, std::int32_t assignment)
{
    // The mixer takes the assignment before the channel, the reverse of this method's own order.
    mixer().setCrossfadeAssignment(assignment, channel);
}

void QBMidiMixer::toggleAssignment(std::int32_t channel, std::int32_t side)
{
    // Only the given side toggles off. For side 1, a channel on 2 moves to 1 first, and the next
    // press sets it to 0.
    assign(channel, mixer().crossfadeAssignmentForChannel(channel) == side ? 0 : side);
}
