#pragma once

#include "Classes/dsp/KitOscillator.h"
#include "Classes/dsp/KitParameters.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// A stereo phaser set by ID, the kit under the phaser wrapper: a chain of first-order all-pass
/// stages whose corner the sweep oscillator moves around the centre frequency, up and down by
/// half the depth's share of kSweepOctaves; the chain's output is fed back to its input (the
/// input lowered to keep the resonances in bounds) and mixed with the dry signal, so notches
/// move with the sweep. The right channel's sweep leads by the stereo phase. Coefficients change
/// once per control block. Made on the control thread; set and processed on the render thread,
/// wait-free.
///
/// Settings by ID (the ranges setting clamps to):
/// | ID | setting | range |
/// |---|---|---|
/// | 0 | sweep depth, share of kSweepOctaves | 0 .. 1 |
/// | 1 | sweep rate, Hz | 0 .. 3 |
/// | 2 | feedback | 0 .. 0.9999 |
/// | 3 | centre frequency: kLowestCentreHz × (kHighestCentreHz / kLowestCentreHz)^value | 0 .. 1 |
/// | 4 | stages: 2 + 2 × round(5 × value), 2 .. 12 | 0 .. 1 |
/// | 5 | stereo phase: the right channel's lead in cycles | 0 .. 0.999 |
/// | 6 | share of the chain's output in the phased signal (0.5: deepest notches) | 0 .. 1 |
/// | 7 | mix: 0 the input alone, 1 the phased signal alone | 0 .. 1 |
class PhaserKit {
public:
    enum Parameter : int {
        kDepth = 0,
        kRate = 1,
        kFeedback = 2,
        kCentre = 3,
        kStages = 4,
        kStereoPhase = 5,
        kChainShare = 6,
        kMix = 7,
    };
    static constexpr int kParameterCount = 8;
    static constexpr int kMaxStages = 12;
    static constexpr double kSweepOctaves = 6.0;
    static constexpr double kLowestCentreHz = 100.0;
    static constexpr double kHighestCentreHz = 8000.0;
    /// Largest feedback actually applied.
    static constexpr float kMaxFeedback = 0.95f;

    /// A kit for `channels` (1 or 2) at `sampleRateHz`: depth 0.5, 0.5 Hz, feedback 0.5,
    /// centre 0.5, 4 stages, no stereo phase, chain share 0.5, mix 1, a sine sweep.
    PhaserKit(std::uint32_t channels, float sampleRateHz) noexcept;

    QB_REALTIME bool setParameter(int id, float value) noexcept { return m_parameters.set(id, value); }
    QB_REALTIME float parameter(int id) const noexcept { return m_parameters.get(id); }
    /// The number of stages the stage setting gives.
    QB_REALTIME int stageCount() const noexcept;
    QB_REALTIME bool setLfoWaveform(int setting) noexcept { return m_oscillator.setWaveform(setting); }

    QB_REALTIME void setBypass(bool bypass) noexcept { m_bypass = bypass; }
    bool isBypassed() const noexcept { return m_bypass; }
    /// Clears the stages and restarts the sweep.
    QB_REALTIME void reset() noexcept;
    /// Processes `frames` frames from `in` to `out` (the same pointers process in place);
    /// answers kKitProcessed, or kKitMissingChannel for a null pointer.
    QB_REALTIME int process(const float* const* in, float* const* out, std::uint32_t frames) noexcept;

private:
    struct Channel {
        std::array<float, kMaxStages> stages{};
        float output = 0.0f;  // the chain's last output, fed back
    };
    QB_REALTIME float coefficientFor(std::uint32_t channel) const noexcept;

    std::uint32_t m_channels;
    double m_sampleRateHz;
    KitParameters<kParameterCount> m_parameters;
    KitOscillator m_oscillator;
    Channel m_state[2];
    bool m_bypass = false;
};
