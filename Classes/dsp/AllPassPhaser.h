#pragma once

#include "Classes/dsp/LowFrequencyOscillator.h"
#include "Classes/dsp/SmoothedParameter.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <atomic>
#include <cstdint>

/// A phaser for a stereo pair: a chain of first-order all-pass stages whose corner frequency an
/// oscillator sweeps upwards from kLowestCornerHz by up to kSweepOctaves octaves (times the
/// depth), with the chain's output fed back to its input and mixed onto the dry signal. Where
/// the chain's phase turns the wet signal against the dry one, notches appear and move with the
/// sweep. The right channel's sweep runs ahead of the left by the phase. Owned by an effect
/// wrapper; prepare() on the control thread, setters from any thread, processing on the render
/// thread. Levels glide; a change of the stage count takes effect at the next block.
class AllPassPhaser {
public:
    /// Waveform of the sweep.
    using Shape = LowFrequencyOscillator::Shape;

    /// Ranges of the settings, bounds included.
    static constexpr int kMaxStages = 32;
    static constexpr float kMinGainDb = -20.0f;
    static constexpr float kMaxGainDb = 20.0f;
    static constexpr float kMaxRateHz = 20.0f;
    /// The sweep: corner at the bottom, and its span at full depth.
    static constexpr double kLowestCornerHz = 200.0;
    static constexpr double kSweepOctaves = 5.0;
    /// Largest feedback magnitude actually applied, keeping the loop clear of self-oscillation.
    static constexpr float kMaxEffectiveFeedback = 0.97f;
    /// Time a changed level or time takes to arrive.
    static constexpr double kGlideSeconds = 0.02;

    /// 0 dB gain, 100 % dry, 100 % wet, no feedback, 4 stages, 50 % depth, 0.5 Hz, sine, no
    /// phase offset.
    AllPassPhaser() noexcept;

    /// Control thread; not while processing. Sets the sample rate and clears the state; the
    /// current settings apply at once.
    void prepare(double sampleRateHz) noexcept;

    /// Any thread; wait-free. Output gain in dB, clamped to -20..20.
    void setGainDb(float gainDb) noexcept;
    /// Any thread; wait-free. Level of the dry signal in %, 0..100.
    void setDryPercent(float percent) noexcept;
    /// Any thread; wait-free. Level of the all-pass chain's output in %, -100..100.
    void setWetPercent(float percent) noexcept;
    /// Any thread; wait-free. Chain output fed back to its input in %, -100..100 (applied up to
    /// kMaxEffectiveFeedback).
    void setFeedbackPercent(float percent) noexcept;
    /// Any thread; wait-free. Number of all-pass stages, 0..32.
    void setStages(int stages) noexcept;
    /// Any thread; wait-free. Sweep range as a share of kSweepOctaves in %, 0..100.
    QB_REALTIME void setDepthPercent(float percent) noexcept;
    /// Any thread; wait-free. Sweep rate in Hz, 0..20.
    QB_REALTIME void setRateHz(float rateHz) noexcept;
    /// Any thread; wait-free. Sweep waveform.
    void setShape(Shape shape) noexcept { m_shape.store(shape, std::memory_order_release); }
    /// Any thread; wait-free. Lead of the right channel's sweep in % of a cycle, 0..100.
    void setPhasePercent(float percent) noexcept;

    /// Render thread. Clears the stages, restarts the sweep and lets the settings jump to their
    /// targets.
    QB_REALTIME void reset() noexcept;
    /// Render thread. Processes `frames` frames of both channels in place; any block length.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept;

private:
    struct ChannelState {
        std::array<float, kMaxStages> stages{};
        float feedback = 0.0f;  // the chain's last output
    };
    QB_REALTIME float allPassCoefficient(double phaseCycles, double depth, Shape shape) const noexcept;
    QB_REALTIME void processControlBlock(float* left, float* right, std::uint32_t frames, double rateHz,
                                         Shape shape) noexcept;
    QB_REALTIME void sanitizeState() noexcept;

    double m_sampleRateHz = 44100.0;
    SmoothedParameter m_gain;  // linear
    SmoothedParameter m_dry;  // 0..1
    SmoothedParameter m_wet;  // -1..1
    SmoothedParameter m_feedback;  // within ±kMaxEffectiveFeedback
    SmoothedParameter m_depth;  // 0..1
    SmoothedParameter m_phaseCycles;  // 0..1
    std::atomic<int> m_stages{4};
    std::atomic<float> m_rateHz{0.5f};
    std::atomic<Shape> m_shape{Shape::sine};
    int m_activeStages = 4;
    LowFrequencyOscillator m_oscillator;
    ChannelState m_state[2];
};
