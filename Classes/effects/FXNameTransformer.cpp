#include "Classes/effects/FXNameTransformer.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

struct DisplayName {
    std::string_view type;
    std::string_view name;
};

// First match wins; several types share a name.
constexpr DisplayName kDisplayNames[] = {
    {"BCDelay", "Echo"},
    {"QBDelay", "Echo"},
    {"QBChorusFlanger", "Flanger"},
    {"QBPhaser", "Phaser"},
    {"BCFlanger", "Flanger"},
    {"BCPhaser", "Phaser"},
    {"BCLowPassFilter", "Lowpass Filter"},
    {"BCHighPassFilter", "Highpass Filter"},
    {"SVTempoGate", "Gate"},
    {"SVSampleRateReducer", "Bit Crusher"},
    {"AUCAReverb", "Reverb"},
    {"SBPowercontrolX1", "Phaser"},
    {"SBDoinkItX1", "Flanger"},
    {"SBPitchDelayXX3", "Echo"},
    {"SBTestFX", "SB Test FX 1"},
    {"SBTestFX2", "SB Test FX 2"},
    {"SBPitchpass", "Sweep Delay"},
    {"SBStutterDelay", "Stutter Delay"},
    {"SBQuackQuack", "Quack Delay"},
    {"SBPitchLooper", "Pitch Looper"},
    {"SBCaveDrop", "Cave Drop"},
    {"SBSpacedIllusion", "Spaced Illusion"},
    {"SBTonalizer", "Tonalizer"},
    {"SBSiren", "Siren"},
    {"SBDynaDrive", "Guitar Amp"},
    {"SBGressor", "Gressor"},
    {"SBWobbelPass", "Warp"},
    {"SBWobbelbass", "Wobble"},
    {"SBHinkNHonk", "Beatwobble"},
    {"SBReverb", "Reverb Hall"},
    {"SBReverbTurnItOff", "Reverb Freeze"},
    {"SBRaumzeit", "Time Travel"},
    {"SBRaumzeitRecapture", "Time Travel"},
    {"SBComplexer", "Complexer"},
    {"SBComplexerRecapture", "Complexer"},
    {"SBSlowUp", "Space Hop"},
    {"SBSlowUpRecapture", "Space Hop"},
    {"SBTripppleTrap", "Trippple Trap"},
    {"SBTripppleTrapRecapture", "Trippple Trap"},
    {"SBTurnaround", "Flip"},
    {"SBTurnaroundRecapture", "Flip"},
    {"SBUngUng", "Uhnk Uhnk"},
    {"SBUngUngRecapture", "Uhnk Uhnk"},
    {"SBSnareGun", "Snare Gun"},
    {"SBSnareGunRecapture", "Snare Gun"},
    {"SBBassGun", "Bass Gun"},
    {"SBBassGunRecapture", "Bass Gun"},
    {"SBWakeUp", "Wake Up"},
    {"SBWakeUpRecapture", "Wake Up"},
    {"SBPowercontrol", "Deep Phaser"},
    {"SBToleranz", "Zeitgeist"},
    {"SBUpToHold", "Tone Hold"},
    {"SBDoinkIt", "Magnetizer"},
    {"SBJumpALot", "Tremolizer"},
    {"SBOctavius", "Octavius"},
    {"SBAutoMat", "AutoMat"},
    {"SBLooperDefault", "Looper"},
    {"SBGateLooper", "Gate Masher"},
    {"SBAutoDouble", "Chromatic"},
    {"SBBitchLooper", "Freestyle"},
    {"SBDecay", "UFO"},
    {"SBRetrigga", "Shuffle"},
    {"SBLoopdown", "Down Looper"},
    {"SBPanLooperNoPreset", "Pan Looper"},
    {"SBReactor", "Reactor"},
    {"SBBeatfollowVerb", "Beatverb"},
    {"SBDictatorVoice", "Deformer"},
    {"SBScratch", "Scratcher"},
    {"SBFilterMachine", "Filter Machine"},
    {"SBSylvester", "Space Flanger"},
    {"SBVowelLfo", "Vowel LFO"},
    {"SBJaiJaiJaJa", "JaiJaiJaJa"},
    {"SBAddverb", "Reverb"},
    {"SBAutoFreeze", "AutoFreeze"},
    {"SBListenRing", "Dentist"},
    {"SBStandarte", "Gate Panner"},
    {"SBBumbleBeeRecapture", "Bumble Bee"},
};

// Shown as they stand, never translated.
constexpr std::string_view kUntranslatedName = "Shuffle";
constexpr std::string_view kUnknownName = "Unknown";

}  // namespace

const platform::ClassInfo& FXNameTransformer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<FXNameTransformer>(
        "FXNameTransformer", platform::ValueTransformer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(FXNameTransformer);

[[maybe_unused]] static const bool registeredFXNameTransformer = [] {
    platform::ValueTransformerRegistry::shared().add("FXNameTransformer", platform::make<FXNameTransformer>());
    return true;
}();

std::string_view FXNameTransformer::displayNameForType(std::string_view type)
{
    const auto found = std::find_if(std::begin(kDisplayNames), std::end(kDisplayNames),
                                    [type](const DisplayName& entry) { return entry.type == type; });
    return found == std::end(kDisplayNames) ? std::string_view() : found->name;
}

platform::Value FXNameTransformer::transformedValue(const platform::Value& value) const
{
    if (!value.isString()) return {};
    const std::string_view name = displayNameForType(value.asString());
    if (name.empty()) return platform::Value(kUnknownName);
    if (name == kUntranslatedName) return platform::Value(name);
    const platform::LocalizedStrings& strings = m_strings ? *m_strings : platform::LocalizedStrings::main();
    return platform::Value(strings.localizedString(name));
}
