#pragma once
#include "Classes/effects/engine/SBDirectFilter.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSmoothedBiquad.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Filter effect: a stereo multi-mode filter with its own cutoff and resonance per channel.
/// Modes 0-3 are the direct filter's high-pass, band-pass, 24 dB low-pass and comb, with the
/// cutoff gliding over about 15 ms; modes 4-11 are cookbook biquads (low-pass, high-pass,
/// band-reject, band-pass) in one stage (12 dB) or two (24 dB). Option 0 is the mode, option 2
/// links the right channel to the left controls. Made by the knob engine's factory and driven
/// by it on the render thread; no allocation after construction.
class SBMultiModeFilterVurozuz : public SBEffect {
public:
    static constexpr std::int32_t kModeCount = 12;
    static constexpr std::uint32_t kModeOption = 0;
    static constexpr std::uint32_t kLinkOption = 2;

    SBMultiModeFilterVurozuz(std::int32_t typeId, SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// The mode (clamped to 0..11) or the link (clamped to 0..1); other options are ignored.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;

    /// The biquad modes' frequencies (c^3 x 18000 + 30 Hz) and Q values (0.1 + 2.5 x r).
    float leftFrequency() const noexcept { return m_leftFrequency; }
    float rightFrequency() const noexcept { return m_rightFrequency; }
    float leftQ() const noexcept { return m_leftQ; }
    float rightQ() const noexcept { return m_rightQ; }
    /// The cutoff values on their way to the direct filters.
    float leftCutoff() const noexcept { return m_glides[0].current; }
    float rightCutoff() const noexcept { return m_glides[1].current; }
    const SBDirectFilter& leftFilter() const noexcept { return m_left; }
    const SBDirectFilter& rightFilter() const noexcept { return m_right; }

private:
    // A cutoff value moving in a straight line over about 15 ms, in whole control ticks.
    struct CutoffGlide {
        float lastTarget = 0.0f;
        float step = 0.0f;
        float current = 0.0f;
        std::uint32_t ticksLeft = 0;
        float controlPeriodsPerMillisecond = 0.0f;

        void tick(float target) noexcept;
        void jump(float target) noexcept;
    };

    bool usesDirectFilters() const noexcept { return m_mode < 4; }
    bool hasSecondStage() const noexcept { return m_mode >= 7; }
    SBSmoothedBiquad::Type biquadType() const noexcept { return static_cast<SBSmoothedBiquad::Type>(m_biquadType); }
    SBDirectFilter::Kind directKind(const SBDirectFilter& filter) const noexcept;

    std::int32_t m_link = 0;
    std::int32_t m_mode = 0;
    std::int32_t m_biquadType = 0;
    SBDirectFilter m_left;
    SBDirectFilter m_right;
    std::array<CutoffGlide, 2> m_glides{};
    std::array<SBSmoothedBiquad, 4> m_biquads;  // A and C on the left, B and D on the right
    float m_leftFrequency = 30.0f;
    float m_leftQ = 0.0f;
    float m_rightFrequency = 30.0f;
    float m_rightQ = 0.0f;
    bool m_bandPassGain = false;
};
