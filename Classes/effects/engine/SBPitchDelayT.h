#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBDirectFilter.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBWindow.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Pitch Delay effect: a stereo feedback delay whose echoes two crossfading read heads
/// shift in pitch (an octave down to an octave up, "Pitch"), with a filter on the input (option
/// 3), an optional rhythmic input gate (option 2) and a soft limiter on each channel. The left
/// and right delay times are set apart, synced to the beat or free (options 0 and 1); a changed
/// time fades its channel out and in again. The lines hold four beats at the slowest tempo the
/// host follows, allocated at construction; nothing allocates afterwards. The output is the
/// echoes alone, or the gated input with its echoes. Render thread of its host.
class SBPitchDelayT : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 11;
    static constexpr std::int32_t kBaseDelay = 1024;
    static constexpr std::int32_t kLastFilterMode = 26;

    explicit SBPitchDelayT(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    /// Options 0 and 1 the delay modes (0..2), 2 the gate (0..9), 3 the filter mode (0..26),
    /// each clamped to its values.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The head speed that "Pitch" `v` gives (the pitch ratio is 1 + it).
    static double pitchSpeed(float v) noexcept;
    /// The delay in frames that `v` gives in delay mode `mode` (without the base delay).
    QB_REALTIME std::uint32_t delayFrames(std::int32_t mode, float v) const noexcept;
    std::uint32_t lineLength() const noexcept { return m_length; }
    std::uint32_t bufferCapacity() const noexcept { return m_left.capacity(); }
    double feedback() const noexcept { return m_feedback.current; }

private:
    struct Glide {
        double target = 0.0, current = 0.0, step = 0.0;
        QB_REALTIME void tick(double perFrame) noexcept;
        void jump(double value) noexcept
        {
            target = current = value;
            step = 0.0;
        }
    };
    struct Limiter {
        double envelope = 0.0;
    };

    /// The delay a channel reads around: its delay time and the base delay.
    QB_REALTIME float baseDelay(std::int32_t mode, float v) const noexcept;
    QB_REALTIME float filterCutoff() const noexcept;
    QB_REALTIME float filterResonance() const noexcept;
    QB_REALTIME bool shiftsPitch() const noexcept { return m_filterMode <= 12; }

    std::int32_t m_leftMode = 0, m_rightMode = 0, m_filterMode = 0, m_gate = 0;
    SBDirectFilter::Kind m_filterKind = SBDirectFilter::Kind::HighPass;
    SBWindow m_window{32};
    SBSampleBuffer m_left;
    SBSampleBuffer m_right;
    std::uint32_t m_length = 0;
    std::uint32_t m_write = 0;
    std::int32_t m_gateCounter = 0;
    float m_gateGain = 1.0f;
    float m_inputFade = 1.0f;
    Glide m_fadeLeft, m_fadeRight, m_feedback, m_pitch;
    float m_delayLeft = 0.0f, m_delayRight = 0.0f;
    std::array<Limiter, 2> m_limiters{};
    double m_limiterCoefficient = 0.0;
    SBDirectFilter m_filter;
    double m_head1 = 1024.0, m_head2 = 0.0;
};
