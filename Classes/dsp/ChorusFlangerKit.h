#pragma once

#include "Classes/dsp/DelayLine.h"
#include "Classes/dsp/KitOscillator.h"
#include "Classes/dsp/KitParameters.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// A stereo chorus and flanger set by ID, the kit under the chorus-flanger wrapper: each channel
/// reads its input back through a short delay that the sweep oscillator moves between the base
/// delay and the base plus the depth; the delayed signal is fed back (into its own channel and
/// across, darkened by a one-pole low-pass) and mixed with the undelayed one. Short delays with
/// feedback flange, longer ones without it chorus; the presets set every ID at once. The delay
/// moves sample by sample (interpolated between control blocks), so the sweep is smooth. Made
/// on the control thread (it allocates its lines there); set and processed on the render thread,
/// wait-free.
///
/// Settings by ID (the ranges setting clamps to):
/// | ID | setting | range |
/// |---|---|---|
/// | 0 | base delay, s | 0 .. 0.1 |
/// | 1 | sweep rate, Hz | 0.05 .. 5 |
/// | 2 | sweep depth, s | 0 .. 0.15 |
/// | 3 | feedback into the own channel | 0 .. 0.9999 |
/// | 4 | level of the undelayed signal | 0 .. 1 |
/// | 5 | level of the delayed signal | 0 .. 1 |
/// | 6 | cross feedback into the other channel | 0 .. 0.9999 |
/// | 7 | damping of the feedback (0 open, 1 dark) | 0 .. 1 |
/// | 8 | mix: 0 the input alone, 1 the effect alone | 0 .. 1 |
class ChorusFlangerKit {
public:
    enum Parameter : int {
        kBaseDelay = 0,
        kRate = 1,
        kDepth = 2,
        kFeedback = 3,
        kDryLevel = 4,
        kWetLevel = 5,
        kCrossFeedback = 6,
        kDamping = 7,
        kMix = 8,
    };
    static constexpr int kParameterCount = 9;
    /// The presets: 0 chorus, 1 slow flanger, 2 vibrato, 3 jet flanger.
    static constexpr int kPresetCount = 4;
    /// Largest loop gain (feedback and cross feedback together) actually applied.
    static constexpr float kMaxLoopGain = 0.97f;

    /// A kit for `channels` (1 or 2) at `sampleRateHz`, with preset 0's settings, a sine sweep
    /// and no per-channel offset. Allocates.
    ChorusFlangerKit(std::uint32_t channels, float sampleRateHz);

    QB_REALTIME bool setParameter(int id, float value) noexcept { return m_parameters.set(id, value); }
    QB_REALTIME float parameter(int id) const noexcept { return m_parameters.get(id); }
    /// Sets every ID to preset `preset`'s values; false, and nothing changes, outside 0..3.
    QB_REALTIME bool selectPreset(int preset) noexcept;
    /// The sweep's waveform setting (KitOscillator numbering); false outside 0..3.
    QB_REALTIME bool setLfoWaveform(int setting) noexcept { return m_oscillator.setWaveform(setting); }
    int lfoWaveform() const noexcept { return static_cast<int>(m_oscillator.waveform()); }
    /// The right channel's lead in quarter cycles of the sweep; false outside 0..3.
    QB_REALTIME bool setLfoChannelOffset(int quarterCycles) noexcept { return m_oscillator.setChannelOffset(quarterCycles); }
    int lfoChannelOffset() const noexcept { return m_oscillator.channelOffset(); }

    QB_REALTIME void setBypass(bool bypass) noexcept { m_bypass = bypass; }
    bool isBypassed() const noexcept { return m_bypass; }
    /// Empties the lines and restarts the sweep.
    QB_REALTIME void reset() noexcept;
    /// Processes `frames` frames from `in` to `out` (the same pointers process in place);
    /// answers kKitProcessed, or kKitMissingChannel for a null pointer.
    QB_REALTIME int process(const float* const* in, float* const* out, std::uint32_t frames) noexcept;

private:
    QB_REALTIME double sweptDelayFrames(std::uint32_t channel) const noexcept;

    std::uint32_t m_channels;
    double m_sampleRateHz;
    KitParameters<kParameterCount> m_parameters;
    KitOscillator m_oscillator;
    DelayLine m_lines[2];
    float m_loop[2] = {0.0f, 0.0f};
    bool m_bypass = false;
};
