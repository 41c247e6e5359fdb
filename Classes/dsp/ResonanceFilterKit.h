#pragma once

#include "Classes/dsp/KitOscillator.h"
#include "Classes/dsp/KitParameters.h"
#include "Classes/dsp/ResonantFilter.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// A resonant low-pass or high-pass for a stereo pair set by ID, the kit under the resonance
/// filter wrappers: the resonant filter of this folder with a sweep oscillator that can move its
/// cutoff up and down by half the sweep depth (the waveform "none", 3, holds it at the cutoff),
/// and an output gain. The cutoff glides to new values as the resonant filter does, so a knob
/// turned in steps never crackles. Made on the control thread; set and processed on the render
/// thread, wait-free.
///
/// Settings by ID (the ranges setting clamps to):
/// | ID | setting | range |
/// |---|---|---|
/// | 0 | sweep rate, Hz | 0 .. 20 |
/// | 1 | output gain, dB | -20 .. 20 |
/// | 2 | cutoff, Hz | 10 .. 22000 |
/// | 3 | resonance: the gain at the cutoff, dB | -3 .. 20 |
/// | 4 | sweep depth, octaves | 0 .. 8 |
class ResonanceFilterKit {
public:
    enum Parameter : int { kRate = 0, kGain = 1, kCutoff = 2, kResonance = 3, kSweepDepth = 4 };
    static constexpr int kParameterCount = 5;
    using Response = ResonantFilter::Response;

    /// A kit of `response` for `channels` (1 or 2) at `sampleRateHz`: no sweep, 0 dB, the
    /// cutoff open (20 kHz for the low-pass, 20 Hz for the high-pass), no resonance, depth 1, a
    /// sine sweep.
    ResonanceFilterKit(Response response, std::uint32_t channels, float sampleRateHz) noexcept;

    Response response() const noexcept { return m_response; }
    QB_REALTIME bool setParameter(int id, float value) noexcept;
    QB_REALTIME float parameter(int id) const noexcept { return m_parameters.get(id); }
    QB_REALTIME bool setLfoWaveform(int setting) noexcept { return m_oscillator.setWaveform(setting); }
    int lfoWaveform() const noexcept { return static_cast<int>(m_oscillator.waveform()); }

    QB_REALTIME void setBypass(bool bypass) noexcept { m_bypass = bypass; }
    bool isBypassed() const noexcept { return m_bypass; }
    /// Clears the filter, lets the cutoff jump to its setting and restarts the sweep.
    QB_REALTIME void reset() noexcept;
    /// Processes `frames` frames from `in` to `out` (the same pointers process in place);
    /// answers kKitProcessed, or kKitMissingChannel for a null pointer.
    QB_REALTIME int process(const float* const* in, float* const* out, std::uint32_t frames) noexcept;

private:
    QB_REALTIME float sweptCutoffHz() const noexcept;

    Response m_response;
    std::uint32_t m_channels;
    KitParameters<kParameterCount> m_parameters;
    KitOscillator m_oscillator;
    ResonantFilter m_filter;
    float m_spare[64] = {};  // the silent partner of a mono channel
    bool m_bypass = false;
};
