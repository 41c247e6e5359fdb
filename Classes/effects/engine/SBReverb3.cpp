#include "Classes/effects/engine/SBReverb3.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::uint32_t kFreezeCombLengths[SBReverb3::kCombCount] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::uint32_t kFreezeAllPassLengths[SBReverb3::kAllPassCount] = {556, 441, 341, 225};
constexpr std::uint32_t kFreezeStereoSpread = 23;
constexpr float kFreezeFilterCoefficient = 0.1f;

}  // namespace

SBReverb3::SBReverb3(std::int32_t typeId, SBSystemInfo& timing)
    : SBEffect(typeId, 6, timing),
      m_filters{SBSvfState(SBSvfState::Output::second, timing, 0.11f), SBSvfState(SBSvfState::Output::second, timing, 0.11f)}
{
    for (std::size_t side = 0; side < 2; ++side) {
        const std::uint32_t spread = side == 0 ? 0 : kFreezeStereoSpread;
        for (std::size_t i = 0; i < kCombCount; ++i) m_tanks[side].combs[i].samples.allocate(kFreezeCombLengths[i] + spread);
        for (std::size_t i = 0; i < kAllPassCount; ++i)
            m_tanks[side].allPasses[i].samples.allocate(kFreezeAllPassLengths[i] + spread);
    }
    for (SBSvfState& filter : m_filters) filter.m_state[kFilterCoefficient] = static_cast<double>(kFreezeFilterCoefficient);
    reset();
    constexpr float kDefaults[6] = {0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f};
    for (std::uint32_t i = 0; i < 6; ++i) setDefaultAt(i, kDefaults[i]);
    setDisplayName("Reverb");
    constexpr const char* kNames[4] = {"Size", "Damp", "Width", "Freeze"};
    for (std::uint32_t i = 0; i < 4; ++i) setParameterNameAt(i, kNames[i]);
}

QB_REALTIME void SBReverb3::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    switch (index) {
    case 0: m_feedback = value * 0.28f + 0.7f; break;
    case 1:
        m_damp1 = value * 0.4f;
        m_damp2 = 1.0f - m_damp1;
        controlTick();
        break;
    case 2:
        m_widthTarget = value;
        controlTick();
        break;
    case 3:
    case 5: m_freeze = value; break;
    case 4: {
        const float f = value * value * value * value;
        if (f <= 1.0f)
            for (SBSvfState& filter : m_filters) filter.m_state[kFilterCoefficient] = f;
        break;
    }
    default: break;
    }
}

void SBReverb3::clearFilters() noexcept
{
    // The coefficient stays: with it at 0 the filters' offsets would build up into a DC offset.
    for (SBSvfState& filter : m_filters) {
        const double f = filter.m_state[kFilterCoefficient];
        filter.m_state.fill(0.0);
        filter.m_state[kFilterCoefficient] = f;
    }
}

QB_REALTIME void SBReverb3::reset()
{
    clearFilters();
    for (Tank& tank : m_tanks) {
        for (Line& comb : tank.combs) {
            comb.samples.clear();
            comb.index = 0;
            comb.store = 0.0f;
        }
        for (Line& allPass : tank.allPasses) {
            allPass.samples.clear();
            allPass.index = 0;
        }
    }
}

QB_REALTIME std::int32_t SBReverb3::start()
{
    clearFilters();
    for (Tank& tank : m_tanks) {
        for (Line& comb : tank.combs) comb.samples.clear();
        for (Line& allPass : tank.allPasses) allPass.samples.clear();
    }
    return 1;
}

void SBReverb3::updateWet() noexcept
{
    m_wet1 = m_wet * (m_width * 0.5f + 0.5f);
    m_wet2 = m_wet * (1.0f - m_width) * 0.5f;
}

QB_REALTIME void SBReverb3::controlTick()
{
    m_wet1 = m_wet * (m_widthTarget * 0.5f + 0.5f);
    m_wet2 = m_wet * (1.0f - m_widthTarget) * 0.5f;
    m_damp2 = 1.0f - m_damp1;
    m_widthStep = (m_widthTarget - m_width) * m_timing.controlPeriodReciprocal();
    if (m_widthStep > -1e-7f && m_widthStep < 1e-8f) {
        m_widthStep = 0.0f;
        m_width = m_widthTarget;
    }
}

void SBReverb3::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index == 3) std::snprintf(buffer, size, "%s", value > 0.5f ? "On" : "Off");
    else if (index <= 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value) * 100.0);
}

void SBReverb3::runTank(Tank& tank, const float* x, float* out, std::uint32_t frames, float feedback, float damp1,
                        float damp2) noexcept
{
    // Line by line over the whole piece: a comb's input never depends on the tank, and each
    // all-pass only on the one before it, so this is the frame-by-frame loop reordered; the
    // combs still add into each frame in their order.
    std::fill_n(out, frames, 0.0f);
    for (Line& comb : tank.combs) {
        float* samples = comb.samples.data();
        const std::uint32_t size = comb.samples.size();
        std::uint32_t index = comb.index;
        float store = comb.store;
        for (std::uint32_t n = 0; n < frames; ++n) {
            if (++index >= size) index = 0;
            const float y = samples[index];
            store = damp2 * y + damp1 * store;
            samples[index] = x[n] + feedback * store;
            out[n] += y;
        }
        comb.index = index;
        comb.store = store;
    }
    for (Line& allPass : tank.allPasses) {
        float* samples = allPass.samples.data();
        const std::uint32_t size = allPass.samples.size();
        std::uint32_t index = allPass.index;
        for (std::uint32_t n = 0; n < frames; ++n) {
            if (++index >= size) index = 0;
            const float b = samples[index];
            samples[index] = 0.5f * b + out[n];
            out[n] = b - out[n];
        }
        allPass.index = index;
    }
}

float SBReverb3::runFilter(SBSvfState& filter, float u) noexcept
{
    auto& st = filter.m_state;
    const double f = st[kFilterCoefficient];
    st[kFilterHigh] = static_cast<double>(u) - filter.m_damping * st[kFilterBand] - st[kFilterLow] + 1e-10;
    st[kFilterBand] = st[kFilterBand] + (f * st[kFilterHigh] + 1e-10);
    st[kFilterLow] = st[kFilterLow] + (f * st[kFilterBand] - 1e-10);
    return static_cast<float>(st[kFilterHigh]);
}

QB_REALTIME void SBReverb3::process(float* left, float* right, std::uint32_t frames)
{
    const bool freeze = m_freeze > 0.5f;
    const float gain = freeze ? 0.0f : m_inputGain;
    const float feedback = freeze ? 1.0f : m_feedback;
    const float damp1 = freeze ? 0.0f : m_damp1;
    const float damp2 = freeze ? 1.0f : m_damp2;
    constexpr std::uint32_t kPiece = 256;
    alignas(16) std::array<float, kPiece> input, tankLeft, tankRight;
    for (std::uint32_t start = 0; start < frames; start += kPiece) {
        const std::uint32_t count = std::min(kPiece, frames - start);
        float* l = left + start;
        float* r = right + start;
        for (std::uint32_t n = 0; n < count; ++n) input[n] = gain * (l[n] + r[n]) + 1e-10f;
        runTank(m_tanks[0], input.data(), tankLeft.data(), count, feedback, damp1, damp2);
        runTank(m_tanks[1], input.data(), tankRight.data(), count, feedback, damp1, damp2);
        for (std::uint32_t n = 0; n < count; ++n) {
            m_width += m_widthStep;
            updateWet();
            const float gL = tankLeft[n], gR = tankRight[n];
            l[n] = runFilter(m_filters[0], m_wet1 * gL + m_wet2 * gR);
            r[n] = runFilter(m_filters[1], m_wet1 * gR + m_wet2 * gL);
        }
    }
}
