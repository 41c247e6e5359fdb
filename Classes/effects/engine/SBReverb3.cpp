#include "Classes/effects/engine/SBReverb3.h"

#include "Classes/effects/engine/SBSystemInfo.h"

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

float SBReverb3::runTank(Tank& tank, float x, float feedback, float damp1, float damp2) noexcept
{
    float s = 0.0f;
    for (Line& comb : tank.combs) {
        float& sample = comb.next();
        const float y = sample;
        comb.store = damp2 * y + damp1 * comb.store;
        sample = x + feedback * comb.store;
        s += y;
    }
    for (Line& allPass : tank.allPasses) {
        float& sample = allPass.next();
        const float b = sample;
        sample = 0.5f * b + s;
        s = b - s;
    }
    return s;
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
    for (std::uint32_t n = 0; n < frames; ++n) {
        m_width += m_widthStep;
        updateWet();
        const float x = gain * (left[n] + right[n]) + 1e-10f;
        const float gL = runTank(m_tanks[0], x, feedback, damp1, damp2);
        const float gR = runTank(m_tanks[1], x, feedback, damp1, damp2);
        left[n] = runFilter(m_filters[0], m_wet1 * gL + m_wet2 * gR);
        right[n] = runFilter(m_filters[1], m_wet1 * gR + m_wet2 * gL);
    }
}
