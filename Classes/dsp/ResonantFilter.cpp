#include "Classes/dsp/ResonantFilter.h"

#include "Classes/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace {
// Just below half the sample rate the bilinear design degenerates; stop short of it.
constexpr double kMaxFrequencyFractionOfRate = 0.49;
}  // namespace

ResonantFilter::ResonantFilter(Response response) noexcept
    : m_response(response),
      m_log2FrequencyHz(std::log2(response == Response::lowPass ? 20000.0f : 20.0f)),
      m_boostDb(0.0f) {}

void ResonantFilter::prepare(double sampleRateHz) noexcept {
    m_sampleRateHz = sampleRateHz;
    const auto glideFrames = static_cast<std::uint32_t>(kGlideSeconds * sampleRateHz);
    m_log2FrequencyHz.setRampFrames(glideFrames);
    m_boostDb.setRampFrames(glideFrames);
    reset();
}

QB_REALTIME void ResonantFilter::setFrequencyHz(float frequencyHz) noexcept {
    m_log2FrequencyHz.setTarget(std::log2(DspMath::clamp(frequencyHz, kMinFrequencyHz, kMaxFrequencyHz)));
}

float ResonantFilter::frequencyHz() const noexcept {
    return std::exp2(m_log2FrequencyHz.target());
}

QB_REALTIME void ResonantFilter::setBoostDb(float boostDb) noexcept {
    m_boostDb.setTarget(DspMath::clamp(boostDb, kMinBoostDb, kMaxBoostDb));
}

QB_REALTIME void ResonantFilter::reset() noexcept {
    m_log2FrequencyHz.snapToTarget();
    m_boostDb.snapToTarget();
    m_state[0] = {};
    m_state[1] = {};
    m_coefficients = currentCoefficients();
}

QB_REALTIME ResonantFilter::Coefficients ResonantFilter::currentCoefficients() const noexcept {
    const double frequency = std::min(static_cast<double>(std::exp2(m_log2FrequencyHz.value())),
                                      kMaxFrequencyFractionOfRate * m_sampleRateHz);
    // Prewarped like the bilinear transform, so the gain at the cutoff is exactly Q, the boost.
    const double g = std::tan(DspMath::kPi * frequency / m_sampleRateHz);
    const double k = 1.0 / DspMath::decibelsToGain(m_boostDb.value());
    const double a1 = 1.0 / (1.0 + g * (g + k));
    return {static_cast<float>(a1), static_cast<float>(g * a1), static_cast<float>(g * g * a1),
            static_cast<float>(k)};
}

QB_REALTIME void ResonantFilter::process(float* left, float* right, std::uint32_t frames) noexcept {
    m_log2FrequencyHz.latchTarget();
    m_boostDb.latchTarget();
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        const Coefficients from = m_coefficients;
        if (m_log2FrequencyHz.isGliding() || m_boostDb.isGliding()) {
            m_log2FrequencyHz.advance(n);
            m_boostDb.advance(n);
            m_coefficients = currentCoefficients();
        }
        processPair(left + done, right + done, n, from, m_coefficients);
        sanitizeState();
        done += n;
    }
}

QB_REALTIME void ResonantFilter::processPair(float* left, float* right, std::uint32_t frames, const Coefficients& from,
                                 const Coefficients& to) noexcept {
    // Coefficients move linearly across the control block, sample by sample. Both channels in
    // one pass: their recursions are independent, so each waits on its own chain only.
    const float perFrame = 1.0f / static_cast<float>(frames);
    const float da1 = (to.a1 - from.a1) * perFrame;
    const float da2 = (to.a2 - from.a2) * perFrame;
    const float da3 = (to.a3 - from.a3) * perFrame;
    const float dk = (to.k - from.k) * perFrame;
    const bool lowPass = m_response == Response::lowPass;
    ChannelState l = m_state[0];
    ChannelState r = m_state[1];
    const auto step = [lowPass](ChannelState& state, float x, float a1, float a2, float a3, float k) {
        const float v3 = x - state.ic2;
        const float v1 = a1 * state.ic1 + a2 * v3;  // band-pass
        const float v2 = state.ic2 + a2 * state.ic1 + a3 * v3;  // low-pass
        state.ic1 = 2.0f * v1 - state.ic1;
        state.ic2 = 2.0f * v2 - state.ic2;
        return lowPass ? v2 : x - k * v1 - v2;
    };
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto n = static_cast<float>(i + 1);
        const float a1 = from.a1 + da1 * n;
        const float a2 = from.a2 + da2 * n;
        const float a3 = from.a3 + da3 * n;
        const float k = from.k + dk * n;
        left[i] = step(l, left[i], a1, a2, a3, k);
        right[i] = step(r, right[i], a1, a2, a3, k);
    }
    m_state[0] = l;
    m_state[1] = r;
}

QB_REALTIME void ResonantFilter::sanitizeState() noexcept {
    for (ChannelState& state : m_state) {
        if (!std::isfinite(state.ic1) || !std::isfinite(state.ic2)) {
            state = {};  // a non-finite input must not poison every later block
            continue;
        }
        state.ic1 = DspMath::flushDenormal(state.ic1);
        state.ic2 = DspMath::flushDenormal(state.ic2);
    }
}
