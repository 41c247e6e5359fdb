#pragma once
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBSvfState.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The FreezeVerb effect: a reverberator of two tanks (left and right) of eight damped feedback
/// combs in parallel and four all-passes in series, fed with the mono sum of the input; a width
/// control cross-mixes the tanks and each channel passes a state-variable high-pass. "Freeze"
/// mutes the input and makes the combs lossless, so the last tail sustains. The delays are fixed
/// frame counts allocated at construction; nothing allocates afterwards. The output is the wet
/// signal alone. No options, no tempo. Render thread of its host, or of the effect that owns it.
class SBReverb3 : public SBEffect {
public:
    static constexpr std::int32_t kTypeId = 26;
    static constexpr std::size_t kCombCount = 8;
    static constexpr std::size_t kAllPassCount = 4;

    SBReverb3(std::int32_t typeId, SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Clears the tails, the output filters' states and every delay index; the output filters
    /// keep their coefficient.
    QB_REALTIME void reset() override;
    QB_REALTIME void controlTick() override;
    /// Clears the tails and the output filters' states; indexes, damping stores and the filters'
    /// coefficient stay.
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    /// Keeps the value only: the reverb's sound does not depend on it.
    QB_REALTIME void setWetDry(float mix) override { m_mix = mix; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;

    /// The wet level the next control tick applies (1.05 of its own; an owning effect may set another).
    void setWetGain(float wet) noexcept { m_wet = wet; }

    float combFeedback() const noexcept { return m_feedback; }
    float damping() const noexcept { return m_damp1; }
    float wet1() const noexcept { return m_wet1; }
    float wet2() const noexcept { return m_wet2; }
    float width() const noexcept { return m_width; }
    bool frozen() const noexcept { return m_freeze > 0.5f; }
    double filterCoefficient() const noexcept { return m_filters[0].m_state[kFilterCoefficient]; }

private:
    struct Line {
        SBSampleBuffer samples{SBSampleBuffer::Alignment::sixteenBytes};
        std::uint32_t index = 0;
        float store = 0.0f;
    };
    struct Tank {
        std::array<Line, kCombCount> combs;
        std::array<Line, kAllPassCount> allPasses;
    };
    static constexpr std::size_t kFilterLow = 0, kFilterHigh = 1, kFilterBand = 2, kFilterCoefficient = 3;

    /// `frames` frames of input `x` through a tank into `out`.
    void runTank(Tank& tank, const float* x, float* out, std::uint32_t frames, float feedback, float damp1,
                 float damp2) noexcept;
    float runFilter(SBSvfState& filter, float u) noexcept;
    void clearFilters() noexcept;

    std::array<Tank, 2> m_tanks;
    std::array<SBSvfState, 2> m_filters;
    float m_inputGain = 0.015f;
    float m_feedback = 0.84f;
    float m_damp1 = 0.0f;
    float m_damp2 = 1.0f;
    float m_wet = 1.05f;
    float m_wet1 = 0.0f;
    float m_wet2 = 0.0f;
    float m_widthTarget = 1.0f;
    float m_width = 0.0f;
    float m_widthStep = 0.0f;
    float m_freeze = 0.0f;
};
