#include "Classes/dsp/StereoPeakLimiter.h"

#include "Classes/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of the remaining gap a one-pole glide keeps per sample for a time constant.
double glideCoefficient(double seconds, double sampleRate) noexcept
{
    const double samples = seconds * sampleRate;
    return samples > 0.0 ? std::exp(-1.0 / samples) : 0.0;
}

// Closer than this to its target the gain snaps there, so the glide never sinks into
// denormals and unity gain passes the samples bit for bit.
constexpr double kGainSnap = 1.0e-9;

}  // namespace

StereoPeakLimiter::StereoPeakLimiter(const Settings& settings) noexcept
    : m_threshold(DspMath::decibelsToGain(settings.thresholdDecibels)),
      m_outputGain(DspMath::decibelsToGain(settings.outputGainDecibels)),
      m_attack(glideCoefficient(settings.attackSeconds, settings.sampleRate)),
      m_release(glideCoefficient(settings.releaseSeconds, settings.sampleRate))
{
}

QB_REALTIME double StereoPeakLimiter::follow(double gain, double target) const noexcept
{
    const double next = target + (gain - target) * (target < gain ? m_attack : m_release);
    return std::fabs(next - target) < kGainSnap ? target : next;
}

QB_REALTIME void StereoPeakLimiter::process(float* left, float* right, std::uint32_t frames) noexcept
{
    float* channels[2] = {left, right};
    const bool linked = isLinked();
    for (std::uint32_t i = 0; i < frames; ++i) {
        double target[2];
        for (std::size_t c = 0; c < 2; ++c) {
            const float peak = std::fabs(channels[c][i]);
            target[c] = peak > m_threshold ? double(m_threshold) / peak : 1.0;   // NaN peaks keep unity
        }
        if (linked) target[0] = target[1] = std::min(target[0], target[1]);
        for (std::size_t c = 0; c < 2; ++c) {
            m_gain[c] = follow(m_gain[c], target[c]);
            const float gain = float(m_gain[c]) * m_outputGain;
            float& sample = channels[c][i];
            if (gain != 1.0f) sample *= gain;
            sample = std::clamp(sample, -1.0f, 1.0f);
        }
    }
}
