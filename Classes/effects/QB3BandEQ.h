#pragma once

#include "Classes/dsp/BiquadSection.h"
#include "Classes/dsp/SmoothedParameter.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// A deck's three-band equaliser: a low shelf at 264 Hz (Q 1), a peaking band at 1 kHz (Q 0.5)
/// and a high shelf at 3.3 kHz (Q 1) in series on a stereo pair, each set by its gain in dB.
/// Owned by the deck's audio side; gains are set from the control thread, processing runs on
/// the deck's render thread. A gain change glides over kGlideSeconds, so it never clicks; a band
/// at 0 dB whose filter has rung out costs nothing and leaves the signal untouched.
class QB3BandEQ {
public:
    /// The bands, by the parameter IDs of setParameterValueForID().
    enum class Band : std::int32_t { low = 0, center = 1, high = 2 };

    /// Range of accepted gains, bounds included.
    static constexpr float kMinGainDb = -24.0f;
    static constexpr float kMaxGainDb = 24.0f;
    /// Time a changed gain takes to arrive.
    static constexpr double kGlideSeconds = 0.02;

    /// All gains at 0 dB, prepared for 44,100 Hz.
    QB3BandEQ() noexcept;

    /// Control thread; not while processing. Sets the sample rate and clears the filters'
    /// history; the gains are kept and apply at once, without a glide.
    QB_REALTIME void prepare(double sampleRateHz) noexcept;

    /// Any thread; wait-free. Gain of the low shelf in dB.
    void setLowGain(float gainDb) noexcept { setParameterValueForID(gainDb, static_cast<std::int32_t>(Band::low)); }
    /// Any thread; wait-free. Gain of the peaking band in dB.
    void setCenterGain(float gainDb) noexcept { setParameterValueForID(gainDb, static_cast<std::int32_t>(Band::center)); }
    /// Any thread; wait-free. Gain of the high shelf in dB.
    void setHighGain(float gainDb) noexcept { setParameterValueForID(gainDb, static_cast<std::int32_t>(Band::high)); }
    /// Any thread; wait-free. Gain in dB of the band with ID 0 (low), 1 (center) or 2 (high).
    /// A gain outside -24..24 dB, a non-finite gain or an unknown ID is refused: the band keeps
    /// its previous gain.
    void setParameterValueForID(float gainDb, std::int32_t parameterID) noexcept;
    /// Any thread. The gain last accepted for a band, in dB.
    float gain(Band band) const noexcept { return m_bands[index(band)].gainDb.target(); }

    /// Render thread. Clears the filters' history and lets the gains jump to their targets.
    QB_REALTIME void reset() noexcept;
    /// Render thread. Equalises `frames` frames of both channels in place; any block length.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept;

private:
    struct BandFilter {
        SmoothedParameter gainDb{0.0f};
        BiquadSection section;
    };
    static constexpr int index(Band band) noexcept { return static_cast<int>(band); }
    QB_REALTIME void updateCoefficients(int band) noexcept;

    double m_sampleRateHz = 44100.0;
    BandFilter m_bands[3];
};
