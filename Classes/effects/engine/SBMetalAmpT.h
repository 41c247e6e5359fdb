#pragma once
#include "Classes/effects/engine/SBEffect.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Guitar Amp effect: a distorting amplifier. Per channel: an input gain ("Drive", -12 to
/// +48 dB), a fixed low cut, a mid peak ("Mid"), a presence shelf ("High"), a soft clipper, a
/// high-cut peak ("High") and a low peak ("Low"), an output gain that undoes the drive's level,
/// and a fixed 4.5 kHz low-pass; then an optional limiter that keeps the output envelope at or
/// below the input's. Option 0 chooses mono (the left result on both sides) or stereo, option 1
/// the limiter. The effect ignores the wet/dry setting. Made by the knob engine's factory and
/// driven by it on the render thread; no allocation.
class SBMetalAmpT : public SBEffect {
public:
    static constexpr std::int32_t kTypeId = 23;
    static constexpr std::uint32_t kStereoOption = 0;
    static constexpr std::uint32_t kLimiterOption = 1;
    enum Limiter : std::int32_t { limiterOff = 0, softLimit = 1, hardLimit = 2, evilLimit = 3 };

    explicit SBMetalAmpT(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Mono or stereo (clamped to 0..1), or the limiter (clamped to 0..3); others are ignored.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    QB_REALTIME void setWetDry(float) override {}
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;

    /// The clipper's curve: x / (1 + |x|^2.5)^0.4.
    static float softClip(float x) noexcept;

    float driveGainTarget() const noexcept { return m_driveGain.target; }
    float outputGainTarget() const noexcept { return m_outputGain.target; }

private:
    struct FloatGlide {
        float target = 0.0f;
        float current = 0.0f;
        float step = 0.0f;
    };
    // A first-order section at one corner: the bilinear tangent t and what the stages keep of it.
    struct Corner {
        float t = 0.0f;
        float tMinusOne = 0.0f;
        float inverseTPlusOne = 0.0f;
        void set(float tangent) noexcept;
    };
    // A peak of gain A^2 at one corner: a band-pass of bandwidth k added with gain k (A^2 - 1).
    struct Peak {
        float t = 0.0f;
        float twoTSquaredMinusOne = 0.0f;
        float a0Inverse = 1.0f;
        float a2 = 0.0f;
        float gain = 0.0f;
        void set(float tangent, float a, float bandwidth) noexcept;
    };
    struct OnePoleState {
        float v = 0.0f;
    };
    struct PeakState {
        float x1 = 0.0f, x2 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    };
    struct Channel {
        OnePoleState lowCut, presence, output;
        PeakState mid, highCut, low;
    };

    float tangent(float hertz, float radiansPerHertz) const noexcept;
    void setEnvelopeTimes(float b) noexcept;
    void setOutputGain() noexcept;
    static constexpr std::uint32_t kPieceFrames = 64;
    /// The chains over a piece of at most kPieceFrames frames, the input times `drive` in: the
    /// left chain alone (`Lanes` float) or both side by side (SBFloat4). The results go to
    /// `out` one a frame, or left and right interleaved; it holds room for a multiple of four.
    template <class Lanes>
    QB_REALTIME void runChains(const float* inLeft, const float* inRight, const float* drive, const float* outputGain,
                               float* out, std::uint32_t frames) noexcept;

    // The limiter's envelopes of |x|, input left and right, then output left and right. They
    // rise and fall with one coefficient.
    std::array<double, 4> m_envelopes{};
    double m_envelopeCoefficient = 0.0;
    std::int32_t m_limiterMode = limiterOff;
    std::int32_t m_stereoMode = 0;
    float m_lowCompensationDb = -4.8f;
    FloatGlide m_driveGain;
    FloatGlide m_outputGain;
    Corner m_lowCut, m_presence, m_outputLowPass;
    float m_presenceBoost = 0.0f;
    Peak m_mid, m_highCut, m_low;
    float m_midTangent = 0.0f, m_highCutTangent = 0.0f, m_lowTangent = 0.0f;
    std::array<Channel, 2> m_channels{};
};
