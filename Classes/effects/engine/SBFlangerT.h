#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBDirectFilter.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBPeakFollower.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Classes/effects/engine/SBTickGlide.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Flanger effect: each channel runs through a low-pass and a high-pass that one "Filter"
/// value sweeps, then through a delay line of 1 to 49 ms fed back into itself. The sweep comes
/// from the knob engine's first LFO on the two delay times; a peak follower on each delayed
/// signal keeps the feedback loop in bounds. The output is the delayed signal alone. Options:
/// 0 and 1 the delay mode of each channel (flanger, chorus, or a note period), 2 the feedback
/// polarity, 3 the filters' resonance. The lines are sized at construction for four beats at the
/// host's slowest tempo; nothing allocates afterwards. Render thread of its host.
class SBFlangerT : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 27;
    enum DelayMode : std::int32_t { flanger = 0, chorus = 1, notePeriod = 2 };

    explicit SBFlangerT(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    /// Stores options 0..3, the resonance (3) clamped to 0..2; other indexes are ignored.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The delay in frames that `x` gives in `mode`; 0 for an unknown mode.
    float delayFrames(std::int32_t mode, float x) const noexcept;
    std::uint32_t ringLength() const noexcept { return m_ringLength; }
    std::uint32_t lineSize() const noexcept { return m_leftLine.size(); }
    const SBSmoothedValue& leftDelay() const noexcept { return m_leftDelay; }
    const SBSmoothedValue& rightDelay() const noexcept { return m_rightDelay; }
    float filterValue() const noexcept { return m_filterValue; }
    const SBDirectFilter& lowPass() const noexcept { return m_lowPass; }
    const SBDirectFilter& highPass() const noexcept { return m_highPass; }
    const SBPeakFollower& leftPeak() const noexcept { return m_leftPeak; }

private:
    float resonance() const noexcept;
    float lowPassCutoff() const noexcept;
    float highPassCutoff() const noexcept;

    SBDirectFilter m_lowPass;
    SBDirectFilter m_highPass;
    SBSampleBuffer m_leftLine;
    SBSampleBuffer m_rightLine;
    std::uint32_t m_ringLength = 0;
    std::uint32_t m_writePosition = 0;
    float m_inputFade = 1.0f;
    SBSmoothedValue m_leftDelay;
    SBSmoothedValue m_rightDelay;
    SBTickGlide m_glide;
    float m_filterValue = 0.5f;
    float m_glideTicks = 0.0f;
    SBPeakFollower m_leftPeak;
    SBPeakFollower m_rightPeak;
    std::array<std::int32_t, 4> m_options{};
};
