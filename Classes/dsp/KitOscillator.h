#pragma once

#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The sweep oscillator of the modulation kits (chorus-flanger, phaser, resonance filter): one
/// double-precision phase in cycles read per channel, the channels spread by the per-channel
/// offset setting, in one of four waveforms selected by number, as the kits' waveform setting
/// numbers them. Owned by one kit; prepare() on the control thread, the rest on the thread that
/// processes the kit.
class KitOscillator {
public:
    /// The waveform setting: 0 sine, 1 triangle, 2 rising sawtooth, 3 none (the sweep rests at
    /// its middle, 0). Each of the first three passes 0 rising at phase 0.
    enum class Waveform : std::uint8_t { sine = 0, triangle = 1, sawtooth = 2, none = 3 };
    static constexpr int kWaveformCount = 4;
    /// The per-channel offset setting counts quarter cycles by which each channel runs ahead of
    /// the one before it: 0 (all channels together) to 3.
    static constexpr int kMaxChannelOffset = 3;

    /// Control thread; not while processing.
    void prepare(double sampleRateHz) noexcept { m_sampleRateHz = sampleRateHz > 0.0 ? sampleRateHz : 44100.0; }

    /// Sets the waveform by its number; false, and nothing changes, outside 0..3.
    QB_REALTIME bool setWaveform(int setting) noexcept;
    Waveform waveform() const noexcept { return m_waveform; }
    /// Sets the per-channel offset in quarter cycles; false, and nothing changes, outside 0..3.
    QB_REALTIME bool setChannelOffset(int quarterCycles) noexcept;
    int channelOffset() const noexcept { return m_channelOffset; }

    /// Restarts the sweep at phase 0.
    QB_REALTIME void reset() noexcept { m_phaseCycles = 0.0; }
    /// The sweep of `channel` now, -1..1 (0 for the waveform none).
    QB_REALTIME double valueFor(std::uint32_t channel) const noexcept;
    /// The sweep of `channel` with `extraCycles` more phase: for a channel offset of any size.
    QB_REALTIME double valueFor(std::uint32_t channel, double extraCycles) const noexcept;
    /// Moves the phase on by `frames` frames at `rateHz` (a rate that is not positive holds it).
    QB_REALTIME void advance(std::uint32_t frames, double rateHz) noexcept;

private:
    double m_sampleRateHz = 44100.0;
    double m_phaseCycles = 0.0;
    Waveform m_waveform = Waveform::sine;
    int m_channelOffset = 0;
};
