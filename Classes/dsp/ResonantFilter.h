#pragma once

#include "Classes/dsp/SmoothedParameter.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// A resonant second-order low-pass or high-pass filter for a stereo pair, set by its cutoff and
/// by its boost: the gain at the cutoff, in decibels (0 dB is a plain 12 dB-per-octave corner,
/// higher values resonate). Owned by an effect wrapper; prepare() on the control thread, setters
/// from any thread, processing on the render thread. Cutoff and boost glide to new values, the
/// cutoff on a logarithmic scale. It is a trapezoidal state-variable filter: its state stays
/// meaningful while the coefficients move, so even fast sweeps do not crackle.
class ResonantFilter {
public:
    /// Which side of the cutoff passes.
    enum class Response : std::uint8_t { lowPass, highPass };

    /// Ranges of the settings, bounds included.
    static constexpr float kMinFrequencyHz = 10.0f;
    static constexpr float kMaxFrequencyHz = 22000.0f;
    static constexpr float kMinBoostDb = -3.0f;
    static constexpr float kMaxBoostDb = 20.0f;
    /// Time a cutoff or boost change takes to arrive.
    static constexpr double kGlideSeconds = 0.02;

    /// A filter of the given response, open (low-pass at 20 kHz, high-pass at 20 Hz), 0 dB boost.
    explicit ResonantFilter(Response response) noexcept;

    /// Control thread; not while processing. Sets the sample rate and clears the state; the
    /// current settings apply at once, without a glide.
    void prepare(double sampleRateHz) noexcept;

    /// Any thread; wait-free. Cutoff in Hz, clamped to 10..22000 (and kept below half the sample
    /// rate when processing).
    QB_REALTIME void setFrequencyHz(float frequencyHz) noexcept;
    /// Any thread. The cutoff last set, in Hz.
    float frequencyHz() const noexcept;
    /// Any thread; wait-free. Gain at the cutoff in dB, clamped to -3..20.
    QB_REALTIME void setBoostDb(float boostDb) noexcept;
    /// Any thread. The boost last set, in dB.
    float boostDb() const noexcept { return m_boostDb.target(); }

    /// Render thread. Clears the state and lets the settings jump to their targets.
    QB_REALTIME void reset() noexcept;
    /// Render thread. Filters `frames` frames of both channels in place; any block length.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept;
    /// Render thread. `first` and then `second` over the block in place, to the very samples of
    /// first.process() followed by second.process(), but in one pass over the samples, so that
    /// the two filters' recursions run side by side.
    QB_REALTIME static void processInSeries(ResonantFilter& first, ResonantFilter& second, float* left, float* right,
                                            std::uint32_t frames) noexcept;

private:
    struct Coefficients {
        float a1 = 1.0f;
        float a2 = 0.0f;
        float a3 = 0.0f;
        float k = 1.0f;  // damping, 1/Q
    };
    struct ChannelState {
        float ic1 = 0.0f;
        float ic2 = 0.0f;
    };
    // A control block's coefficients, moving linearly from `from` sample by sample.
    struct CoefficientRamp {
        Coefficients from;
        Coefficients perFrame;
        QB_REALTIME CoefficientRamp(const Coefficients& start, const Coefficients& end, std::uint32_t frames) noexcept;
        /// The coefficients of the block's frame `i`.
        QB_REALTIME Coefficients at(std::uint32_t i) const noexcept;
    };

    QB_REALTIME Coefficients currentCoefficients() const noexcept;
    /// Latches the settings' targets for a block.
    QB_REALTIME void beginBlock() noexcept;
    /// The coefficients over the next control block of `frames`: glides them along.
    QB_REALTIME CoefficientRamp nextControlBlock(std::uint32_t frames) noexcept;
    /// One sample through the filter's channel `state` with coefficients `c`.
    QB_REALTIME float step(ChannelState& state, float x, const Coefficients& c) const noexcept;
    QB_REALTIME void processPair(float* left, float* right, std::uint32_t frames, const CoefficientRamp& ramp) noexcept;
    QB_REALTIME void sanitizeState() noexcept;

    Response m_response;
    double m_sampleRateHz = 44100.0;
    SmoothedParameter m_log2FrequencyHz;
    SmoothedParameter m_boostDb;
    Coefficients m_coefficients;
    ChannelState m_state[2];
};
