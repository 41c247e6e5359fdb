#pragma once
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

class SBSystemInfo;

/// A stereo filter of five kinds whose cutoff and resonance can glide linearly across one
/// block: a state-variable high-pass and 4-pole low-pass tuned by two 11 x 11 tables, a
/// resonant band-pass biquad, a feedback comb with soft saturation and a 6 kHz damping filter
/// in its loop, and a 4-stage ladder low-pass. A cutoff of at most 1 is a knob value, mapped
/// to (0.9 c + 0.1)^3 x 20000 Hz; above 1 it is in hertz. Embedded in its effect and used from
/// that effect's operations on one thread; the comb buffers are allocated at construction,
/// sized by the sample rate of that moment, and nothing allocates afterwards.
class SBDirectFilter {
public:
    enum class Kind : std::int32_t { HighPass = 0, BandPass = 1, LowPass = 2, Comb = 3, Ladder = 4 };

    /// An unconfigured high-pass that passes its input unchanged.
    explicit SBDirectFilter(const SBSystemInfo& timing);
    virtual ~SBDirectFilter() = default;
    SBDirectFilter(const SBDirectFilter&) = delete;
    SBDirectFilter& operator=(const SBDirectFilter&) = delete;

    /// Takes the kind and its coefficients at once and clears every filter state.
    QB_REALTIME void setup(Kind kind, float cutoff, float resonance) noexcept;
    /// Prepares the next block of `frames` frames: the tuned coefficients and the comb delay
    /// glide to the new targets across exactly that many frames, the others jump. Keeps state.
    QB_REALTIME void glideTo(Kind kind, std::uint32_t frames, float cutoff, float resonance) noexcept;
    /// Filters both channels in place with the current kind. Output samples below 1e-20 in
    /// magnitude come out as 0, and states below it are cleared at the block's end.
    QB_REALTIME void processStereo(float* left, float* right, std::uint32_t frames) noexcept;
    /// Filters one channel in place with the left channel's state.
    QB_REALTIME void processMono(float* samples, std::uint32_t frames) noexcept;
    /// glideTo() over `frames`, then processStereo().
    QB_REALTIME void glideAndProcess(float* left, float* right, std::uint32_t frames, Kind kind, float cutoff,
                         float resonance) noexcept;

    /// The cutoff in hertz that a request of `cutoff` stands for.
    QB_REALTIME static float mappedCutoff(float cutoff) noexcept;
    /// The state-variable tuning tables (11 x 11: resonance rows, cutoff columns of a twentieth
    /// of the sample rate), blended between `row` and the next by `g` and between `column` and
    /// the next by `e`: the coefficient f and the damping q. For the effects that tune their
    /// own state-variable filters.
    QB_REALTIME static float tunedFrequency(int row, float g, int column, float e) noexcept;
    QB_REALTIME static float tunedDamping(int row, float g, int column, float e) noexcept;

    Kind kind() const noexcept { return m_kind; }
    float cutoffHz() const noexcept { return m_cutoff; }
    float resonance() const noexcept { return m_resonance; }
    float lastRequest() const noexcept { return m_lastRequest; }
    /// The state-variable coefficients of the high-pass and low-pass kinds.
    float highPassF() const noexcept { return m_highPassF; }
    float highPassQ() const noexcept { return m_highPassQ; }
    float lowPassF() const noexcept { return m_lowPassF; }
    float lowPassQ() const noexcept { return m_lowPassQ; }
    float combDelayFrames() const noexcept { return m_combDelay; }
    std::uint32_t combLength() const noexcept { return m_combLength; }
    /// The gliding values: the coefficient f (or the comb delay) and q, with their steps.
    float glideA() const noexcept { return m_glideA; }
    float glideStepA() const noexcept { return m_stepA; }
    float glideB() const noexcept { return m_glideB; }
    float glideStepB() const noexcept { return m_stepB; }

private:
    struct Channel {
        float hpBand = 0, hpLow = 0, hpHigh = 0;
        float bpX1 = 0, bpY1 = 0, bpY2 = 0;
        float lpBand1 = 0, lpLow1 = 0, lpHigh1 = 0, lpBand2 = 0, lpLow2 = 0, lpHigh2 = 0;
        float combM = 0, combY = 0;
        float y1 = 0, y2 = 0, y3 = 0, y4 = 0, previousX = 0, previousY1 = 0, previousY2 = 0, previousY3 = 0;
    };

    QB_REALTIME float scaledResonance(Kind kind, float resonance) const noexcept;
    QB_REALTIME void updateCoefficients() noexcept;
    QB_REALTIME void clearState() noexcept;
    template <Kind K>
    QB_REALTIME void run(float* left, float* right, std::uint32_t frames) noexcept;
    template <Kind K>
    /// One frame of `channel` with the gliding values `a` and `b`.
    QB_REALTIME float filterFrame(Channel& channel, float x, float a, float b, SBSampleBuffer& buffer) noexcept;

    const SBSystemInfo& m_timing;
    float m_lastRequest = 0.0f;
    float m_ladderFeedback = 0.0f, m_ladderPole = 0.0f, m_ladderStage = 0.0f;
    float m_glideA = 0.0f, m_stepA = 0.0f, m_glideB = 0.0f, m_stepB = 0.0f;
    Kind m_kind = Kind::HighPass;
    float m_cutoff = -1.0f;
    float m_resonance = -1.0f;
    float m_twentyOverRate;
    float m_topCutoff;
    float m_bottomCutoff;
    float m_angularFactor;
    float m_highPassF = 0.0f, m_highPassQ = 0.0f;
    float m_bandPassB0 = 0.0f, m_bandPassMinusB0 = 0.0f, m_bandPassA1 = 0.0f, m_bandPassA2 = 0.0f;
    float m_lowPassF = 0.0f, m_lowPassQ = 0.0f;
    float m_combFeedback = 0.0f;
    float m_combDelay = 0.0f;
    float m_framesPerMillisecond;
    std::uint32_t m_writePosition = 0;
    std::uint32_t m_combLength;
    float m_combInverseKPlus1 = 0.0f, m_combKMinus1 = 0.0f, m_combK = 0.0f;
    std::array<Channel, 2> m_channels{};
    std::array<SBSampleBuffer, 2> m_combBuffers{SBSampleBuffer(SBSampleBuffer::Alignment::sixteenBytes),
                                                SBSampleBuffer(SBSampleBuffer::Alignment::sixteenBytes)};
};
