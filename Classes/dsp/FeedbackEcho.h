#pragma once

#include "Classes/dsp/DelayLine.h"
#include "Classes/dsp/SmoothedParameter.h"
#include "Platform/Foundation/Assert.h"

#include <atomic>
#include <cstdint>

/// A feedback echo for a stereo pair: each channel repeats its input after the delay time, every
/// repeat weaker by the feedback, and adds the repeats to the signal at the mix level, all
/// scaled by the output gain. A change of delay time cross-fades from the old repeats to the new
/// over the smoothing time (never shorter than kMinCrossfadeSeconds), so it never clicks.
/// Owned by an effect wrapper; prepare() on the control thread, setters from any thread,
/// processing on the render thread.
class FeedbackEcho {
public:
    /// Ranges of the settings, bounds included.
    static constexpr float kMinGainDb = -20.0f;
    static constexpr float kMaxGainDb = 20.0f;
    static constexpr float kMaxSmoothMs = 1000.0f;
    /// Largest feedback actually applied: at 100 % a running input would build up without end.
    static constexpr float kMaxEffectiveFeedback = 0.98f;
    /// Shortest cross-fade between the old and the new delay time.
    static constexpr double kMinCrossfadeSeconds = 0.01;
    /// Time a changed level or time takes to arrive.
    static constexpr double kGlideSeconds = 0.02;

    /// An echo able to delay by up to `maxDelayMs` milliseconds; 0 dB gain, delay 250 ms (or the
    /// maximum if shorter), no smoothing, 50 % feedback, 100 % mix.
    explicit FeedbackEcho(float maxDelayMs) noexcept;

    /// Control thread; allocates, not while processing. Sizes the delay memory for the sample
    /// rate and clears it; the current settings apply at once.
    void prepare(double sampleRateHz);

    /// Any thread; wait-free. Output gain in dB, clamped to -20..20.
    void setGainDb(float gainDb) noexcept { m_gain.setTarget(clampedGain(gainDb)); }
    /// Any thread; wait-free. Delay time in ms, clamped to 0..the maximum (0 acts as one frame).
    QB_REALTIME void setDelayMs(float delayMs) noexcept;
    /// Any thread. The delay time last set, in ms.
    float delayMs() const noexcept { return m_delayMs.load(std::memory_order_acquire); }
    /// Any thread; wait-free. Cross-fade time of delay changes in ms, clamped to 0..1000.
    void setSmoothMs(float smoothMs) noexcept;
    /// Any thread; wait-free. Level of each repeat relative to the one before, in %, 0..100.
    void setFeedbackPercent(float percent) noexcept;
    /// Any thread; wait-free. Level of the repeats added to the signal, in %, 0..100.
    void setMixPercent(float percent) noexcept;

    /// Render thread. Empties the delay memory and lets the settings jump to their targets.
    QB_REALTIME void reset() noexcept;
    /// Render thread. Processes `frames` frames of both channels in place; any block length.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept;

private:
    static float clampedGain(float gainDb) noexcept;
    QB_REALTIME double latchedDelayFrames() const noexcept;
    QB_REALTIME void processControlBlock(float* left, float* right, std::uint32_t frames) noexcept;

    float m_maxDelayMs;
    double m_sampleRateHz = 44100.0;
    std::atomic<float> m_delayMs;
    std::atomic<float> m_smoothMs{0.0f};
    SmoothedParameter m_gain;  // linear
    SmoothedParameter m_feedback;  // 0..kMaxEffectiveFeedback
    SmoothedParameter m_mix;  // 0..1
    DelayLine m_lines[2];

    double m_delayFrames = 1.0;  // delay heard now
    double m_nextDelayFrames = 1.0;  // delay being faded in
    std::uint32_t m_fadeFrames = 0;  // length of the running cross-fade; 0 when none runs
    std::uint32_t m_fadePosition = 0;
};
