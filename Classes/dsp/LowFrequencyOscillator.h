#pragma once

#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The sweep oscillator of the modulation effects: a double-precision phase in cycles that runs
/// at a given rate, read as a sine or a triangle between -1 and 1 (both rise through 0 at phase 0
/// and peak at a quarter cycle). Owned by one effect; render thread only once processing starts.
class LowFrequencyOscillator {
public:
    /// Waveform, numbered as the effects' shape settings number them.
    enum class Shape : std::uint8_t { sine = 0, triangle = 1 };

    /// Control thread; not while processing.
    void prepare(double sampleRateHz) noexcept { m_sampleRateHz = sampleRateHz; }
    /// Render thread. Restarts the sweep at phase 0.
    QB_REALTIME void reset() noexcept { m_phaseCycles = 0.0; }
    /// Render thread. The current phase in cycles, 0 ≤ phase < 1.
    QB_REALTIME double phaseCycles() const noexcept { return m_phaseCycles; }
    /// Render thread. Moves the phase on by `frames` frames at `rateHz` (negative rates count as 0).
    QB_REALTIME void advance(std::uint32_t frames, double rateHz) noexcept;

    /// Any thread. The waveform's value at a phase given in cycles (any real number).
    QB_REALTIME static double valueAt(double phaseCycles, Shape shape) noexcept;

private:
    double m_sampleRateHz = 44100.0;
    double m_phaseCycles = 0.0;
};
