#pragma once
#include "Platform/Foundation/Assert.h"

#include <array>
#include <atomic>
#include <cstdint>

/// A peak limiter for one pair of non-interleaved channels: the gain falls to
/// threshold ÷ peak within the attack time whenever a sample's peak exceeds the threshold
/// and recovers towards unity with the release time; the output is then clipped to ±1.0, so
/// nothing leaves full scale even while the attack is still on its way. Linked, both channels
/// take the lower of their gains; unlinked, each channel has its own. Below the threshold with
/// the gain recovered the samples pass unchanged, bit for bit.
/// Owned by its user; configured before use, `setLinked` from any thread; processed on one
/// thread at a time.
class StereoPeakLimiter {
public:
    struct Settings {
        double sampleRate = 44100.0;
        float thresholdDecibels = -1.0f;
        float attackSeconds = 0.00001f;
        float releaseSeconds = 0.3f;
        float outputGainDecibels = 0.0f;
    };

    explicit StereoPeakLimiter(const Settings& settings) noexcept;

    /// Any thread; takes effect at the next block.
    void setLinked(bool linked) noexcept { m_linked.store(linked, std::memory_order_release); }
    bool isLinked() const noexcept { return m_linked.load(std::memory_order_acquire); }
    /// The gain applied to the last sample of each channel (1 = no reduction).
    float gain(std::size_t channel) const noexcept { return float(m_gain[channel]); }
    /// Forgets the gain reduction.
    void reset() noexcept { m_gain = {1.0, 1.0}; }

    /// Limits `frames` samples of `left` and `right` in place. Wait-free, allocation-free.
    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) noexcept;

private:
    QB_REALTIME double follow(double gain, double target) const noexcept;

    float m_threshold;
    float m_outputGain;
    // The glide runs in double: in float, steps near unity fall below the precision and the
    // release stalls short of 1.
    double m_attack;    // per-sample share of the gap kept while the gain falls
    double m_release;   // … while it rises
    std::array<double, 2> m_gain{1.0, 1.0};
    std::atomic<bool> m_linked{true};
};
