#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBPeakFollower.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Classes/effects/engine/SBSvfState.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Ringmodulator effect: the input times an oscillator made of a fundamental and its second
/// and third harmonics, each read from a wavetable that morphs from sine through triangle and
/// square to a falling wave, smoothed by a two-pole low-pass. "VCA" blends plain ring
/// modulation into rectified amplitude modulation. Option 0 is the pitch range: "Hi" over seven
/// octaves of notes (MIDI 12..96), "Lo" over 3..303 Hz. A peak follower keeps the output within
/// 0 dBFS. No allocation. Render thread of its host.
class SBRinger : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 8;

    explicit SBRinger(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 is the range (any value but 0 is "Lo"); the parameters are sent again after it.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The oscillator frequency in hertz that "Pitch" `x` gives in the current range.
    float frequencyOf(float x) const noexcept;
    const SBSmoothedValue& frequency() const noexcept { return m_frequency; }
    const SBSmoothedValue& filterCoefficient() const noexcept { return m_filterCoefficient; }

private:
    /// The morph of two tables at `phase`, read with linear interpolation.
    static float oscillatorAt(const float* table, const float* next, float phase, float weight) noexcept;

    SBSvfState m_modulatorFilter;  // the modulator's low-pass, one for both sides
    SBPeakFollower m_leftPeak;
    SBPeakFollower m_rightPeak;
    SBSmoothedValue m_filterCoefficient;
    SBSmoothedValue m_frequency;
    SBSmoothedValue m_amount;
    SBSmoothedValue m_vca;
    std::array<float, 3> m_phases{};
    bool m_low = false;
};
