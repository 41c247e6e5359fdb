#pragma once

#include "Classes/dsp/DelayLine.h"
#include "Classes/dsp/LowFrequencyOscillator.h"
#include "Classes/dsp/SmoothedParameter.h"
#include "Platform/Foundation/Assert.h"

#include <atomic>
#include <cstdint>

/// A flanger for a stereo pair: a short delay swept by an oscillator around its base time
/// (delay = base × (1 + depth × sweep)), with feedback into the delay and the delayed signal fed
/// forward onto the dry signal. The right channel's sweep runs ahead of the left by the phase.
/// Owned by an effect wrapper; prepare() on the control thread, setters from any thread,
/// processing on the render thread. All levels and times glide; the delay follows the sweep
/// sample by sample.
class ModulatedDelayFlanger {
public:
    /// Waveform of the sweep.
    using Shape = LowFrequencyOscillator::Shape;

    /// Ranges of the settings, bounds included.
    static constexpr float kMinGainDb = -20.0f;
    static constexpr float kMaxGainDb = 20.0f;
    static constexpr float kMaxDelayMs = 10.0f;
    static constexpr float kMaxRateHz = 20.0f;
    /// Largest feedback magnitude actually applied: at 100 % the comb would ring without end.
    static constexpr float kMaxEffectiveFeedback = 0.97f;
    /// Time a changed level or time takes to arrive.
    static constexpr double kGlideSeconds = 0.02;

    /// 0 dB gain, 100 % dry, 100 % feed-forward, no feedback, 2.5 ms delay, 50 % depth, 0.5 Hz,
    /// sine, no phase offset.
    ModulatedDelayFlanger() noexcept;

    /// Control thread; allocates, not while processing. Sizes the delay memory for the sample
    /// rate and clears it; the current settings apply at once.
    void prepare(double sampleRateHz);

    /// Any thread; wait-free. Output gain in dB, clamped to -20..20.
    void setGainDb(float gainDb) noexcept;
    /// Any thread; wait-free. Level of the undelayed signal in %, 0..100.
    void setDryPercent(float percent) noexcept;
    /// Any thread; wait-free. Level of the delayed signal added to the output in %, -100..100.
    void setFeedforwardPercent(float percent) noexcept;
    /// Any thread; wait-free. Delayed signal fed back into the delay in %, -100..100 (applied
    /// up to kMaxEffectiveFeedback).
    QB_REALTIME void setFeedbackPercent(float percent) noexcept;
    /// Any thread; wait-free. Base delay in ms, 0..10.
    QB_REALTIME void setDelayMs(float delayMs) noexcept;
    /// Any thread; wait-free. Sweep depth as a share of the base delay in %, 0..100.
    void setDepthPercent(float percent) noexcept;
    /// Any thread; wait-free. Sweep rate in Hz, 0..20.
    QB_REALTIME void setRateHz(float rateHz) noexcept;
    /// Any thread; wait-free. Sweep waveform.
    void setShape(Shape shape) noexcept { m_shape.store(shape, std::memory_order_release); }
    /// Any thread; wait-free. Lead of the right channel's sweep in % of a cycle, 0..100.
    void setPhasePercent(float percent) noexcept;

    /// Render thread. Empties the delay memory, restarts the sweep and lets the settings jump to
    /// their targets.
    QB_REALTIME void reset() noexcept;
    /// Render thread. Processes `frames` frames of both channels in place; any block length.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept;

private:
    QB_REALTIME void processControlBlock(float* left, float* right, std::uint32_t frames, double rateHz,
                                         Shape shape) noexcept;

    double m_sampleRateHz = 44100.0;
    SmoothedParameter m_gain;  // linear
    SmoothedParameter m_dry;  // 0..1
    SmoothedParameter m_feedforward;  // -1..1
    SmoothedParameter m_feedback;  // within ±kMaxEffectiveFeedback
    SmoothedParameter m_delayFrames;
    SmoothedParameter m_depth;  // 0..1
    SmoothedParameter m_phaseCycles;  // 0..1
    std::atomic<float> m_delayMs{2.5f};  // kept in ms so prepare() can convert at the new rate
    std::atomic<float> m_rateHz{0.5f};
    std::atomic<Shape> m_shape{Shape::sine};
    LowFrequencyOscillator m_oscillator;
    DelayLine m_lines[2];
};
