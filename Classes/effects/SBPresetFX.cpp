/*
 * Turns one constant table into 68 effect types that share a single wrapper class. While the
 * library loads, every row goes into the class registry, with a factory that makes an SBPresetFX
 * bound to that row, and into the effect registry, with its shown name and defaults. The wrapper
 * keeps a reference to its row and takes from it the index and preset at initWithFormat(), and the
 * recapture flag and knob scale when the base class asks through its virtual methods. A row's
 * position also finds its class description, so descriptions and table must stay in the same
 * order.
 */
#include "Classes/effects/SBPresetFX.h"

#include "Classes/effects/FXRegistry.h"
#include "Platform/Foundation/ClassRegistry.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The preset classes: class name, shown name, FX index, preset file, knob and wet/dry defaults,
// recapture, and the share of the knob the host gets (the low-pass keeps its sweep above the lowest notes).
constexpr std::array<SBPresetClass, 68> kPresetClasses{{
    {"SBHighPassFilter", nullptr, 0, "HighPassX1", 0.5f, 1.0f, false, 1.0f},
    {"SBLowPassFilter", nullptr, 0, "LowPassX1", 0.5f, 1.0f, false, 0.86f},
    {"SBWobbelPass", "Warp", 0, "WobbelPass", 0.5f, 1.0f, false, 1.0f},
    {"SBWobbelbass", "Wobble", 0, "Wobbelbass", 0.5f, 1.0f, false, 1.0f},
    {"SBFilterMachine", "Filter Machine", 1, "FilterMachine", 1.0f, 1.0f, false, 1.0f},
    {"SBHinkNHonk", "Beatwobble", 1, "HinkNHonk", 1.0f, 1.0f, false, 1.0f},
    {"SBSylvester", "Space Flanger", 1, "Sylvester", 0.5f, 1.0f, false, 1.0f},
    {"SBToleranz", "Zeitgeist", 2, "Toleranz", 1.0f, 1.0f, false, 1.0f},
    {"SBAutoFreeze", "AutoFreeze", 3, "AutoFreeze", 0.5f, 1.0f, false, 1.0f},
    {"SBDynaDrive", "Guitar Amp", 5, "DynaDrive", 0.5f, 1.0f, false, 1.0f},
    {"SBGressor", "Gressor", 5, "gressor", 0.5f, 1.0f, false, 1.0f},
    {"SBAutoMat", "AutoMat", 7, "AutoMat", 0.5f, 1.0f, false, 1.0f},
    {"SBGateLooper", "Gate Masher", 7, "GateLooper", 0.65f, 1.0f, false, 1.0f},
    {"SBLooperDefault", "Looper", 7, "LooperDefault", 0.25f, 0.5f, false, 1.0f},
    {"SBLoopdown", "Down Looper", 8, "Loopdown", 0.5f, 1.0f, false, 1.0f},
    {"SBPanLooperNoPreset", "Pan Looper", 8, nullptr, 0.5f, 1.0f, false, 1.0f},
    {"SBPowercontrol", "Deep Phaser", 10, "powercontrol", 1.0f, 1.0f, false, 1.0f},
    {"SBPowercontrolX1", "Phaser", 10, "powercontrolX1", 0.0f, 1.0f, false, 1.0f},
    {"SBTestFX", "SB Test FX 1", 10, "FullPhaser", 0.5f, 1.0f, false, 1.0f},
    {"SBTestFX2", "SB Test FX 2", 10, "Stage8", 0.5f, 1.0f, false, 1.0f},
    {"SBPitchDelayXX3", "Echo", 11, "Pitch DelayXX3", 0.5f, 1.0f, false, 1.0f},
    {"SBPitchpass", "Sweep Delay", 11, "Pitchpass", 1.0f, 1.0f, false, 1.0f},
    {"SBQuackQuack", "Quack Delay", 11, "QuackQuack", 1.0f, 1.0f, false, 1.0f},
    {"SBStutterDelay", "Stutter Delay", 11, "StutterDelay", 1.0f, 1.0f, false, 1.0f},
    {"SBAutoDouble", "Chromatic", 12, "AutoDouble", 0.5f, 0.5f, false, 1.0f},
    {"SBBitchLooper", "Freestyle", 12, "BitchLooper", 0.25f, 0.5f, false, 1.0f},
    {"SBDecay", "UFO", 12, "Decay", 0.0f, 0.5f, false, 1.0f},
    {"SBPitchLooper", "Pitch Looper", 12, "PitchLooper", 0.5f, 1.0f, false, 1.0f},
    {"SBRetrigga", "Shuffle", 12, "Retrigga", 0.0f, 1.0f, false, 1.0f},
    {"SBBeatfollowVerb", "Beatverb", 13, "BeatfollowVerb", 1.0f, 1.0f, false, 1.0f},
    {"SBReactor", "Reactor", 13, "Reactor", 0.0f, 1.0f, false, 1.0f},
    {"SBAddverb", "Reverb", 14, "Addverb", 0.75f, 1.0f, false, 1.0f},
    {"SBReverb", "Reverb Hall", 14, nullptr, 0.5f, 1.0f, false, 1.0f},
    {"SBReverbTurnItOff", "Reverb Freeze", 14, "TurnItOff", 0.5f, 1.0f, false, 1.0f},
    {"SBListenRing", "Dentist", 16, "Listen Ring", 0.5f, 1.0f, false, 1.0f},
    {"SBSiren", "Siren", 16, "Siren", 0.5f, 1.0f, false, 1.0f},
    {"SBBassGun", "Bass Gun", 17, "BassGun", 0.0f, 1.0f, false, 1.0f},
    {"SBBassGunRecapture", "Bass Gun", 17, "BassGun", 0.5f, 1.0f, true, 1.0f},
    {"SBBumbleBeeRecapture", "Bumble Bee", 17, "BumbleBee", 0.5f, 1.0f, true, 1.0f},
    {"SBComplexer", "Complexer", 17, "complexer", 0.0f, 1.0f, false, 1.0f},
    {"SBComplexerRecapture", "Complexer", 17, "complexer", 0.5f, 1.0f, true, 1.0f},
    {"SBRaumzeit", "Time Travel", 17, "Raumzeit", 0.5f, 1.0f, false, 1.0f},
    {"SBRaumzeitRecapture", "Time Travel", 17, "Raumzeit", 0.0f, 1.0f, true, 1.0f},
    {"SBSlowUp", "Space Hop", 17, "Slow Up", 0.5f, 1.0f, false, 1.0f},
    {"SBSlowUpRecapture", "Space Hop", 17, "Slow Up", 0.0f, 1.0f, true, 1.0f},
    {"SBSnareGun", "Snare Gun", 17, "SnareGun", 0.5f, 1.0f, false, 1.0f},
    {"SBSnareGunRecapture", "Snare Gun", 17, "SnareGun", 0.5f, 1.0f, true, 1.0f},
    {"SBTripppleTrap", "Trippple Trap", 17, "TripppleTrap", 0.5f, 1.0f, false, 1.0f},
    {"SBTripppleTrapRecapture", "Trippple Trap", 17, "TripppleTrap", 0.5f, 1.0f, true, 1.0f},
    {"SBTurnaround", "Flip", 17, "Turnaround", 0.5f, 1.0f, false, 1.0f},
    {"SBTurnaroundRecapture", "Flip", 17, "Turnaround", 0.5f, 1.0f, true, 1.0f},
    {"SBUngUng", "Uhnk Uhnk", 17, "UngUng", 0.75f, 1.0f, false, 1.0f},
    {"SBUngUngRecapture", "Uhnk Uhnk", 17, "UngUng", 0.5f, 1.0f, true, 1.0f},
    {"SBWakeUp", "Wake Up", 17, "WakeUp", 0.0f, 1.0f, false, 1.0f},
    {"SBWakeUpRecapture", "Wake Up", 17, "WakeUp", 0.5f, 1.0f, true, 1.0f},
    {"SBCaveDrop", "Cave Drop", 18, "cavedrop", 0.5f, 1.0f, false, 1.0f},
    {"SBSpacedIllusion", "Spaced Illusion", 18, "SpacedIllusion", 0.5f, 1.0f, false, 1.0f},
    {"SBStandarte", "Gate Panner", 19, "Standarte", 0.6f, 1.0f, false, 1.0f},
    {"SBDoinkIt", "Magnetizer", 20, "DoinkIt", 0.9f, 1.0f, false, 1.0f},
    {"SBDoinkItX1", "Flanger", 20, "DoinkIt", 0.0f, 1.0f, false, 1.0f},
    {"SBJumpALot", "Tremolizer", 20, "JumpALotNoFadeOut", 0.9f, 1.0f, false, 1.0f},
    {"SBOctavius", "Octavius", 20, "Octavius", 0.5f, 1.0f, false, 1.0f},
    {"SBTonalizer", "Tonalizer", 20, "Tonalizer", 1.0f, 1.0f, false, 1.0f},
    {"SBUpToHold", "Tone Hold", 20, "UpToHold", 0.5f, 1.0f, false, 1.0f},
    {"SBDictatorVoice", "Deformer", 21, "Dictator Voice", 1.0f, 1.0f, false, 1.0f},
    {"SBScratch", "Scratcher", 21, "Scratch", 0.5f, 0.8f, false, 1.0f},
    {"SBJaiJaiJaJa", "JaiJaiJaJa", 23, "JaiJaiJaJa", 0.5f, 1.0f, false, 1.0f},
    {"SBVowelLfo", "Vowel LFO", 23, "vowelLfo", 0.5f, 1.0f, false, 1.0f},
}};

// One class description per preset class, made once, with a factory for its wrapper.
const std::vector<platform::ClassInfo>& presetClassInfos()
{
    // Built on the first call and unchanged afterwards, which keeps the references handed out by
    // classInfo() valid. The first call comes from the registration below.
    static const std::vector<platform::ClassInfo> infos = [] {
        std::vector<platform::ClassInfo> made;
        made.reserve(kPresetClasses.size());
        // The factory's captured reference outlives the loop because it refers to an element of
        // the static table, not to a local copy. Looping by value would leave each factory with a
        // dangling reference.
        for (const SBPresetClass& presetClass : kPresetClasses)
            made.push_back(platform::ClassInfo::describe<SBPresetFX>(presetClass.className, SBAbstractFX::staticClassInfo())
                               .factory([&presetClass] { return platform::Ref<platform::Object>(platform::make<SBPresetFX>(presetClass)); }));
        return made;
    }();
    return infos;
}

// Each preset class is an effect type of its own: a class of the class registry and a descriptor
// of the effect registry.
bool registerPresetClasses()
{
    // Each description carries its own class name and factory, so 68 names lead to the same C++
    // type with different rows.
    for (const platform::ClassInfo& info : presetClassInfos()) platform::ClassRegistry::shared().add(info);
    // The defaults come from the row and not from the static defaults of SBAbstractFX:
    // SBLooperDefault starts with knob 0.25 and wet/dry 0.5. A null shown name, as in
    // SBHighPassFilter and SBLowPassFilter, is passed on as an empty string.
    for (const SBPresetClass& presetClass : kPresetClasses)
        FXRegistry::shared().add({presetClass.className,
                                  FXFamily::enginePreset,
                                  {.shownName = presetClass.shownName ? presetClass.shownName : ""},
                                  presetClass.parameterDefault,
                                  presetClass.wetDryDefault});
    return true;
}

// Initialising this constant is what runs the registration. The table is constexpr and the
// descriptions are built on demand, so both are ready however early this happens.
[[maybe_unused]] const bool registered = registerPresetClasses();

}  // namespace

// The span views the static table itself, so it stays valid and its elements can be passed to the
// constructor.
std::span<const SBPresetClass> SBPresetFX::presetClasses() noexcept
{
    return kPresetClasses;
}

const SBPresetClass* SBPresetFX::presetClassNamed(std::string_view className) noexcept
{
    // Comparing with a string_view compares the characters, not the pointers, and is
    // case-sensitive. The search uses the class name because shown names repeat: SBBassGun and
    // SBBassGunRecapture are both shown as "Bass Gun".
    const auto* found = std::find_if(kPresetClasses.begin(), kPresetClasses.end(),
                                     [className](const SBPresetClass& c) { return c.className == className; });
    // The pointer leads into the table, so a wrapper made from it meets the condition that
    // classInfo() sets.
    return found == kPresetClasses.end() ? nullptr : found;
}

// All preset wrappers share one C++ type, so the description has to be chosen per object.
const platform::ClassInfo& SBPresetFX::classInfo() const
{
    // The distance from the start of the table is the row number: for SBLowPassFilter it is 1,
    // which picks the second description. This holds only if m_class refers to an element of
    // kPresetClasses; a copy of a row would give a meaningless index.
    return presetClassInfos()[static_cast<std::size_t>(&m_class - kPresetClasses.data())];
}

// Replaces the base version, which would build FX index 0 without a preset. For SBBassGunRecapture
// it asks for index 17 with preset "BassGun", and the base then sets the recapture option because
// recaptureEnabled() answers true.
bool SBPresetFX::initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    // A string_view must not be built from a null pointer, so rows without a preset,
    // SBPanLooperNoPreset and SBReverb, are mapped to nullopt.
    const std::optional<std::string_view> preset =
        m_class.presetName ? std::optional<std::string_view>(m_class.presetName) : std::nullopt;
    // The knob scale plays no part here; it acts later through knobForHost(), where a knob of 0.5
    // reaches the SBLowPassFilter host as 0.43.
    return initWithFXTypeAndPresetName(m_class.fxIndex, preset, format, maxFramesToRender);
}
