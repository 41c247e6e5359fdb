/*
 * Filters two channels in place through one of two engines, chosen by the mode: a pair of direct
 * filters, or smoothed biquads run in series per side. setParameter() stores a control and derives
 * the biquads' frequency and Q from it; controlTick() carries the controls to whichever engine is
 * in use, and process() then runs that engine on the block. start() prepares both engines, because
 * a later mode change does not call it again.
 */
#include "Classes/effects/engine/SBMultiModeFilterVurozuz.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cstdio>

namespace {

// Indices into m_biquads: A feeds C on the left, B feeds D on the right.
enum Biquad : std::size_t { A = 0, B = 1, C = 2, D = 3 };

constexpr const char* kModeTexts[SBMultiModeFilterVurozuz::kModeCount] = {
    "Highpass", "Bandpass", "Lowpass", "Comb", "12dB LP", "12dB HP", "12dB BR", "12dB BP",
    "24dB LP",  "24dB HP",  "24dB BR", "24dB BP",
};

constexpr float kBandPassGain = 2.4f;

// The cube spreads the low frequencies over more of the control's travel: 0.5 gives 0.125 x 18000
// + 30 = 2280 Hz, 1 gives 18030 Hz.
float biquadFrequency(float cutoff) noexcept
{
    return cutoff * cutoff * cutoff * 18000.0f + 30.0f;
}

// The offset keeps Q above zero at zero resonance; 0.5 gives 1.35.
float biquadQ(float resonance) noexcept
{
    return resonance * 2.5f + 0.1f;
}

}  // namespace

SBMultiModeFilterVurozuz::SBMultiModeFilterVurozuz(std::int32_t typeId, SBSystemInfo& timing)
    : SBEffect(typeId, 4, timing),
      m_left(timing),
      m_right(timing),
      m_biquads{SBSmoothedBiquad(timing), SBSmoothedBiquad(timing), SBSmoothedBiquad(timing), SBSmoothedBiquad(timing)}
{
    setDisplayName("Multi_Mode_Filter");
    constexpr const char* kNames[4] = {"Cutoff L", "Reso L", "Cutoff R", "Reso R"};
    constexpr float kInitial[4] = {0.0f, 0.5f, 0.0f, 0.5f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, kInitial[i]);
    }
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, kInitial[i]);
    // Every direct kind starts from the initial controls.
    for (const auto kind : {SBDirectFilter::Kind::HighPass, SBDirectFilter::Kind::BandPass, SBDirectFilter::Kind::LowPass,
                            SBDirectFilter::Kind::Comb}) {
        m_left.setup(kind, m_values[0], m_values[1]);
        m_right.setup(kind, m_values[2], m_values[3]);
    }
}

// In a biquad mode the filter keeps the kind it has, so a mode above 3 is never cast to a Kind.
SBDirectFilter::Kind SBMultiModeFilterVurozuz::directKind(const SBDirectFilter& filter) const noexcept
{
    return usesDirectFilters() ? static_cast<SBDirectFilter::Kind>(m_mode) : filter.kind();
}

QB_REALTIME void SBMultiModeFilterVurozuz::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    switch (index) {
    // The left controls fall through to the right ones because a linked right side copies the left
    // result. Unlinked, the right side is merely worked out again from its own value.
    case 0: m_leftFrequency = biquadFrequency(m_values[0]); [[fallthrough]];
    case 2: m_rightFrequency = m_link ? m_leftFrequency : biquadFrequency(m_values[2]); break;
    case 1: m_leftQ = biquadQ(m_values[1]); [[fallthrough]];
    case 3: m_rightQ = m_link ? m_leftQ : biquadQ(m_values[3]); break;
    default: break;
    }
}

void SBMultiModeFilterVurozuz::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == kModeOption) {
        // Routing follows from the next block, coefficients from the next control tick.
        m_mode = std::clamp(value, 0, kModeCount - 1);
        // Modes 4-7 and 8-11 repeat the same four types: mode 5 and mode 9 both give 1. The direct
        // modes give 0, so the type stays within 0..3.
        m_biquadType = m_mode < 4 ? 0 : (m_mode - 4) % 4;
        m_bandPassGain = m_mode == 1 || m_mode == 7 || m_mode == 11;
    } else if (index == kLinkOption) {
        m_link = std::clamp(value, 0, 1);
        // Applying the stored right values again makes the new link state count at once: linking
        // copies the left frequency and Q, unlinking brings back the right side's own.
        setParameter(2, m_values[2]);
        setParameter(3, m_values[3]);
    }
}

std::int32_t SBMultiModeFilterVurozuz::getOption(std::uint32_t index) const
{
    if (index == kModeOption) return m_mode;
    if (index == kLinkOption) return m_link;
    return 0;
}

void SBMultiModeFilterVurozuz::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == kModeOption) texts.insert(texts.end(), std::begin(kModeTexts), std::end(kModeTexts));
    if (index == kLinkOption) texts.insert(texts.end(), {"Unlink", "Link"});
}

void SBMultiModeFilterVurozuz::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index < 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
}

QB_REALTIME void SBMultiModeFilterVurozuz::tempoChanged()
{
    for (CutoffGlide& glide : m_glides) glide.controlPeriodsPerMillisecond = m_timing.controlPeriodsPerMillisecond();
}

// A new target restarts the line from wherever the value is now. At 2 control periods per
// millisecond, going from 0 to 0.6 takes 30 ticks with a step of -0.02, which is subtracted.
void SBMultiModeFilterVurozuz::CutoffGlide::tick(float target) noexcept
{
    if (target != lastTarget) {
        lastTarget = target;
        // At least one tick, so the division below never divides by zero.
        ticksLeft = std::max(1u, static_cast<std::uint32_t>(15.0f * controlPeriodsPerMillisecond));
        step = (current - target) / static_cast<float>(ticksLeft);
    }
    if (current != lastTarget && ticksLeft > 0) {
        current -= step;
        if (--ticksLeft == 0) {
            // The last tick assigns the target itself, which drops the rounding gathered by the
            // repeated subtraction.
            current = lastTarget;
            step = 0.0f;
        }
    }
}

void SBMultiModeFilterVurozuz::CutoffGlide::jump(float target) noexcept
{
    current = lastTarget = target;
    step = 0.0f;
    ticksLeft = 0;
}

QB_REALTIME std::int32_t SBMultiModeFilterVurozuz::start()
{
    // The glides begin at the present controls, so the first ticks do not sweep from an old
    // cutoff.
    m_glides[0].jump(m_values[0]);
    m_glides[1].jump(m_values[2]);
    m_left.setup(directKind(m_left), m_values[0], m_values[1]);
    m_right.setup(directKind(m_right), m_values[2], m_values[3]);
    const SBSmoothedBiquad::Type type = biquadType();
    m_biquads[A].compute(m_leftFrequency, m_leftQ, type, true);
    m_biquads[B].compute(m_rightFrequency, m_rightQ, type, true);
    m_biquads[C].compute(m_leftFrequency, m_leftQ, type, true);
    m_biquads[D].compute(m_rightFrequency, m_rightQ, type, true);
    return 1;
}

QB_REALTIME void SBMultiModeFilterVurozuz::controlTick()
{
    // The cutoff glides stand still while a biquad mode runs; back in a direct mode they move on
    // from where they stopped.
    if (!usesDirectFilters()) {
        const SBSmoothedBiquad::Type type = biquadType();
        m_biquads[A].compute(m_leftFrequency, m_leftQ, type, false);
        m_biquads[B].compute(m_rightFrequency, m_rightQ, type, false);
        if (hasSecondStage()) {
            m_biquads[C].compute(m_leftFrequency, m_leftQ, type, false);
            m_biquads[D].compute(m_rightFrequency, m_rightQ, type, false);
        }
        return;
    }
    m_glides[0].tick(m_values[0]);
    m_glides[1].tick(m_values[2]);
    // The cast relies on the Kind values matching modes 0-3.
    const auto kind = static_cast<SBDirectFilter::Kind>(m_mode);
    const auto period = static_cast<std::uint32_t>(m_timing.controlPeriod());
    m_left.glideTo(kind, period, m_glides[0].current, m_values[1]);
    m_right.glideTo(kind, period, m_glides[1].current, m_values[3]);
}

QB_REALTIME void SBMultiModeFilterVurozuz::process(float* left, float* right, std::uint32_t frames)
{
    if (usesDirectFilters()) {
        if (m_link) {
            // While linked, the left filter handles both channels and m_right is not run, though
            // controlTick() goes on updating it.
            m_left.processStereo(left, right, frames);
        } else {
            m_left.processMono(left, frames);
            m_right.processMono(right, frames);
        }
    } else {
        m_biquads[A].process(left, frames);
        m_biquads[B].process(right, frames);
        if (hasSecondStage()) {
            // The second stage takes the first stage's output from the same buffer, so it must run
            // after it.
            m_biquads[C].process(left, frames);
            m_biquads[D].process(right, frames);
        }
    }
    if (m_bandPassGain) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            left[i] *= kBandPassGain;
            right[i] *= kBandPassGain;
        }
    }
}
