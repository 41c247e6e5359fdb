#include "Classes/effects/SBPresetFX.h"

#include "Platform/Foundation/ClassRegistry.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The preset classes: class name, FX index, preset file, knob and wet/dry defaults, recapture,
// and the share of the knob the host gets (the low-pass keeps its sweep above the lowest notes).
constexpr std::array<SBPresetClass, 68> kPresetClasses{{
    {"SBHighPassFilter", 0, "HighPassX1", 0.5f, 1.0f, false, 1.0f},
    {"SBLowPassFilter", 0, "LowPassX1", 0.5f, 1.0f, false, 0.86f},
    {"SBWobbelPass", 0, "WobbelPass", 0.5f, 1.0f, false, 1.0f},
    {"SBWobbelbass", 0, "Wobbelbass", 0.5f, 1.0f, false, 1.0f},
    {"SBFilterMachine", 1, "FilterMachine", 1.0f, 1.0f, false, 1.0f},
    {"SBHinkNHonk", 1, "HinkNHonk", 1.0f, 1.0f, false, 1.0f},
    {"SBSylvester", 1, "Sylvester", 0.5f, 1.0f, false, 1.0f},
    {"SBToleranz", 2, "Toleranz", 1.0f, 1.0f, false, 1.0f},
    {"SBAutoFreeze", 3, "AutoFreeze", 0.5f, 1.0f, false, 1.0f},
    {"SBDynaDrive", 5, "DynaDrive", 0.5f, 1.0f, false, 1.0f},
    {"SBGressor", 5, "gressor", 0.5f, 1.0f, false, 1.0f},
    {"SBAutoMat", 7, "AutoMat", 0.5f, 1.0f, false, 1.0f},
    {"SBGateLooper", 7, "GateLooper", 0.65f, 1.0f, false, 1.0f},
    {"SBLooperDefault", 7, "LooperDefault", 0.25f, 0.5f, false, 1.0f},
    {"SBLoopdown", 8, "Loopdown", 0.5f, 1.0f, false, 1.0f},
    {"SBPanLooperNoPreset", 8, nullptr, 0.5f, 1.0f, false, 1.0f},
    {"SBPowercontrol", 10, "powercontrol", 1.0f, 1.0f, false, 1.0f},
    {"SBPowercontrolX1", 10, "powercontrolX1", 0.0f, 1.0f, false, 1.0f},
    {"SBTestFX", 10, "FullPhaser", 0.5f, 1.0f, false, 1.0f},
    {"SBTestFX2", 10, "Stage8", 0.5f, 1.0f, false, 1.0f},
    {"SBPitchDelayXX3", 11, "Pitch DelayXX3", 0.5f, 1.0f, false, 1.0f},
    {"SBPitchpass", 11, "Pitchpass", 1.0f, 1.0f, false, 1.0f},
    {"SBQuackQuack", 11, "QuackQuack", 1.0f, 1.0f, false, 1.0f},
    {"SBStutterDelay", 11, "StutterDelay", 1.0f, 1.0f, false, 1.0f},
    {"SBAutoDouble", 12, "AutoDouble", 0.5f, 0.5f, false, 1.0f},
    {"SBBitchLooper", 12, "BitchLooper", 0.25f, 0.5f, false, 1.0f},
    {"SBDecay", 12, "Decay", 0.0f, 0.5f, false, 1.0f},
    {"SBPitchLooper", 12, "PitchLooper", 0.5f, 1.0f, false, 1.0f},
    {"SBRetrigga", 12, "Retrigga", 0.0f, 1.0f, false, 1.0f},
    {"SBBeatfollowVerb", 13, "BeatfollowVerb", 1.0f, 1.0f, false, 1.0f},
    {"SBReactor", 13, "Reactor", 0.0f, 1.0f, false, 1.0f},
    {"SBAddverb", 14, "Addverb", 0.75f, 1.0f, false, 1.0f},
    {"SBReverb", 14, nullptr, 0.5f, 1.0f, false, 1.0f},
    {"SBReverbTurnItOff", 14, "TurnItOff", 0.5f, 1.0f, false, 1.0f},
    {"SBListenRing", 16, "Listen Ring", 0.5f, 1.0f, false, 1.0f},
    {"SBSiren", 16, "Siren", 0.5f, 1.0f, false, 1.0f},
    {"SBBassGun", 17, "BassGun", 0.0f, 1.0f, false, 1.0f},
    {"SBBassGunRecapture", 17, "BassGun", 0.5f, 1.0f, true, 1.0f},
    {"SBBumbleBeeRecapture", 17, "BumbleBee", 0.5f, 1.0f, true, 1.0f},
    {"SBComplexer", 17, "complexer", 0.0f, 1.0f, false, 1.0f},
    {"SBComplexerRecapture", 17, "complexer", 0.5f, 1.0f, true, 1.0f},
    {"SBRaumzeit", 17, "Raumzeit", 0.5f, 1.0f, false, 1.0f},
    {"SBRaumzeitRecapture", 17, "Raumzeit", 0.0f, 1.0f, true, 1.0f},
    {"SBSlowUp", 17, "Slow Up", 0.5f, 1.0f, false, 1.0f},
    {"SBSlowUpRecapture", 17, "Slow Up", 0.0f, 1.0f, true, 1.0f},
    {"SBSnareGun", 17, "SnareGun", 0.5f, 1.0f, false, 1.0f},
    {"SBSnareGunRecapture", 17, "SnareGun", 0.5f, 1.0f, true, 1.0f},
    {"SBTripppleTrap", 17, "TripppleTrap", 0.5f, 1.0f, false, 1.0f},
    {"SBTripppleTrapRecapture", 17, "TripppleTrap", 0.5f, 1.0f, true, 1.0f},
    {"SBTurnaround", 17, "Turnaround", 0.5f, 1.0f, false, 1.0f},
    {"SBTurnaroundRecapture", 17, "Turnaround", 0.5f, 1.0f, true, 1.0f},
    {"SBUngUng", 17, "UngUng", 0.75f, 1.0f, false, 1.0f},
    {"SBUngUngRecapture", 17, "UngUng", 0.5f, 1.0f, true, 1.0f},
    {"SBWakeUp", 17, "WakeUp", 0.0f, 1.0f, false, 1.0f},
    {"SBWakeUpRecapture", 17, "WakeUp", 0.5f, 1.0f, true, 1.0f},
    {"SBCaveDrop", 18, "cavedrop", 0.5f, 1.0f, false, 1.0f},
    {"SBSpacedIllusion", 18, "SpacedIllusion", 0.5f, 1.0f, false, 1.0f},
    {"SBStandarte", 19, "Standarte", 0.6f, 1.0f, false, 1.0f},
    {"SBDoinkIt", 20, "DoinkIt", 0.9f, 1.0f, false, 1.0f},
    {"SBDoinkItX1", 20, "DoinkIt", 0.0f, 1.0f, false, 1.0f},
    {"SBJumpALot", 20, "JumpALotNoFadeOut", 0.9f, 1.0f, false, 1.0f},
    {"SBOctavius", 20, "Octavius", 0.5f, 1.0f, false, 1.0f},
    {"SBTonalizer", 20, "Tonalizer", 1.0f, 1.0f, false, 1.0f},
    {"SBUpToHold", 20, "UpToHold", 0.5f, 1.0f, false, 1.0f},
    {"SBDictatorVoice", 21, "Dictator Voice", 1.0f, 1.0f, false, 1.0f},
    {"SBScratch", 21, "Scratch", 0.5f, 0.8f, false, 1.0f},
    {"SBJaiJaiJaJa", 23, "JaiJaiJaJa", 0.5f, 1.0f, false, 1.0f},
    {"SBVowelLfo", 23, "vowelLfo", 0.5f, 1.0f, false, 1.0f},
}};

// One class description per preset class, made once, with a factory for its wrapper.
const std::vector<platform::ClassInfo>& presetClassInfos()
{
    static const std::vector<platform::ClassInfo> infos = [] {
        std::vector<platform::ClassInfo> made;
        made.reserve(kPresetClasses.size());
        for (const SBPresetClass& presetClass : kPresetClasses)
            made.push_back(platform::ClassInfo::describe<SBPresetFX>(presetClass.className, SBAbstractFX::staticClassInfo())
                               .factory([&presetClass] { return platform::Ref<platform::Object>(platform::make<SBPresetFX>(presetClass)); }));
        return made;
    }();
    return infos;
}

bool registerPresetClasses()
{
    for (const platform::ClassInfo& info : presetClassInfos()) platform::ClassRegistry::shared().add(info);
    return true;
}

[[maybe_unused]] const bool registered = registerPresetClasses();

}  // namespace

std::span<const SBPresetClass> SBPresetFX::presetClasses() noexcept
{
    return kPresetClasses;
}

const SBPresetClass* SBPresetFX::presetClassNamed(std::string_view className) noexcept
{
    const auto* found = std::find_if(kPresetClasses.begin(), kPresetClasses.end(),
                                     [className](const SBPresetClass& c) { return c.className == className; });
    return found == kPresetClasses.end() ? nullptr : found;
}

const platform::ClassInfo& SBPresetFX::classInfo() const
{
    return presetClassInfos()[static_cast<std::size_t>(&m_class - kPresetClasses.data())];
}

bool SBPresetFX::initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    const std::optional<std::string_view> preset =
        m_class.presetName ? std::optional<std::string_view>(m_class.presetName) : std::nullopt;
    return initWithFXTypeAndPresetName(m_class.fxIndex, preset, format, maxFramesToRender);
}
