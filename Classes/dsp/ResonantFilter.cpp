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

QB_REALTIME ResonantFilter::CoefficientRamp::CoefficientRamp(const Coefficients& start, const Coefficients& end,
                                                             std::uint32_t frames) noexcept
    : from(start) {
    const float perFrameShare = 1.0f / static_cast<float>(frames);
    perFrame = {(end.a1 - start.a1) * perFrameShare, (end.a2 - start.a2) * perFrameShare,
                (end.a3 - start.a3) * perFrameShare, (end.k - start.k) * perFrameShare};
}

QB_REALTIME inline ResonantFilter::Coefficients ResonantFilter::CoefficientRamp::at(std::uint32_t i) const noexcept {
    const auto n = static_cast<float>(i + 1);
    return {from.a1 + perFrame.a1 * n, from.a2 + perFrame.a2 * n, from.a3 + perFrame.a3 * n, from.k + perFrame.k * n};
}

QB_REALTIME void ResonantFilter::beginBlock() noexcept {
    m_log2FrequencyHz.latchTarget();
    m_boostDb.latchTarget();
}

QB_REALTIME ResonantFilter::CoefficientRamp ResonantFilter::nextControlBlock(std::uint32_t frames) noexcept {
    const Coefficients from = m_coefficients;
    if (m_log2FrequencyHz.isGliding() || m_boostDb.isGliding()) {
        m_log2FrequencyHz.advance(frames);
        m_boostDb.advance(frames);
        m_coefficients = currentCoefficients();
    }
    return {from, m_coefficients, frames};
}

QB_REALTIME inline float ResonantFilter::step(ChannelState& state, float x, const Coefficients& c) const noexcept {
    const float v3 = x - state.ic2;
    const float v1 = c.a1 * state.ic1 + c.a2 * v3;  // band-pass
    const float v2 = state.ic2 + c.a2 * state.ic1 + c.a3 * v3;  // low-pass
    state.ic1 = 2.0f * v1 - state.ic1;
    state.ic2 = 2.0f * v2 - state.ic2;
    return m_response == Response::lowPass ? v2 : x - c.k * v1 - v2;
}

QB_REALTIME void ResonantFilter::process(float* left, float* right, std::uint32_t frames) noexcept {
    beginBlock();
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        processPair(left + done, right + done, n, nextControlBlock(n));
        sanitizeState();
        done += n;
    }
}

QB_REALTIME void ResonantFilter::processPair(float* left, float* right, std::uint32_t frames,
                                             const CoefficientRamp& ramp) noexcept {
    // Coefficients move linearly across the control block, sample by sample. Both channels in
    // one pass: their recursions are independent, so each waits on its own chain only.
    ChannelState l = m_state[0];
    ChannelState r = m_state[1];
    for (std::uint32_t i = 0; i < frames; ++i) {
        const Coefficients c = ramp.at(i);
        left[i] = step(l, left[i], c);
        right[i] = step(r, right[i], c);
    }
    m_state[0] = l;
    m_state[1] = r;
}

namespace {

// Both channels of a filter side by side: left in lane 0, right in lane 1 (lanes 2 and 3 stay 0).
// Lane by lane each operation rounds as the scalar one does.
using ChannelPair = float __attribute__((vector_size(16)));

inline ChannelPair lane(ChannelPair v, int k) noexcept {
    return ChannelPair{v[k], v[k], v[k], v[k]};
}

}  // namespace

QB_REALTIME void ResonantFilter::processInSeries(ResonantFilter& first, ResonantFilter& second, float* left,
                                                 float* right, std::uint32_t frames) noexcept {
    // Each filter steps through its control blocks and its samples exactly as process() would;
    // only the order of the independent work changes: the second filter takes each sample as
    // soon as the first has it, and each filter's two channels go through one instruction.
    first.beginBlock();
    second.beginBlock();
    ResonantFilter* const filters[2] = {&first, &second};
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
        ChannelPair from[2], perFrame[2], ic1[2], ic2[2];
        bool lowPass[2];
        for (int f = 0; f < 2; ++f) {
            const CoefficientRamp ramp = filters[f]->nextControlBlock(n);
            from[f] = ChannelPair{ramp.from.a1, ramp.from.a2, ramp.from.a3, ramp.from.k};
            perFrame[f] = ChannelPair{ramp.perFrame.a1, ramp.perFrame.a2, ramp.perFrame.a3, ramp.perFrame.k};
            ic1[f] = ChannelPair{filters[f]->m_state[0].ic1, filters[f]->m_state[1].ic1, 0.0f, 0.0f};
            ic2[f] = ChannelPair{filters[f]->m_state[0].ic2, filters[f]->m_state[1].ic2, 0.0f, 0.0f};
            lowPass[f] = filters[f]->m_response == Response::lowPass;
        }
        float* const blockLeft = left + done;
        float* const blockRight = right + done;
        for (std::uint32_t i = 0; i < n; ++i) {
            ChannelPair x{blockLeft[i], blockRight[i], 0.0f, 0.0f};
            const auto at = static_cast<float>(i + 1);
            #pragma GCC unroll 2
            for (int f = 0; f < 2; ++f) {
                // The coefficients of frame i, as CoefficientRamp::at computes them, then step().
                const ChannelPair c = from[f] + perFrame[f] * at;
                const ChannelPair a1 = lane(c, 0), a2 = lane(c, 1), a3 = lane(c, 2);
                const ChannelPair v3 = x - ic2[f];
                const ChannelPair v1 = a1 * ic1[f] + a2 * v3;
                const ChannelPair v2 = ic2[f] + a2 * ic1[f] + a3 * v3;
                ic1[f] = 2.0f * v1 - ic1[f];
                ic2[f] = 2.0f * v2 - ic2[f];
                x = lowPass[f] ? v2 : x - lane(c, 3) * v1 - v2;
            }
            blockLeft[i] = x[0];
            blockRight[i] = x[1];
        }
        for (int f = 0; f < 2; ++f) {
            filters[f]->m_state[0] = {ic1[f][0], ic2[f][0]};
            filters[f]->m_state[1] = {ic1[f][1], ic2[f][1]};
            filters[f]->sanitizeState();
        }
        done += n;
    }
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
