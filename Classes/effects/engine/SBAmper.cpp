/*
 * Crushes, holds and scales a stereo block in place, one frame at a time. setParameter() stores a
 * value and moves the target of its smoother; controlTick() ticks the smoothers, and process()
 * advances those of crush, balance and volume once a frame. The crush comes before the hold, so
 * the held pair and the length of a dynamic hold are taken from crushed samples.
 */
#include "Classes/effects/engine/SBAmper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kCrushTexts[] = {"Normal", "Hi", "Low", "Clip"};
constexpr const char* kHoldTexts[] = {"Normal", "Dynamic", "Absurd"};

float quantised(float v, float step) noexcept
{
    // Truncation goes toward zero, so input smaller than one step becomes 0; 0.37 with step 0.1
    // gives 0.3.
    return step * std::trunc(v / step);
}

float signOf(float v) noexcept
{
    return v > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

SBAmper::SBAmper(SBSystemInfo& timing)
    : SBEffect(kTypeId, 4, timing), m_volume(timing), m_balance(timing), m_crushStep(timing), m_holdControl(timing)
{
    setDisplayName("Amper");
    constexpr const char* kNames[4] = {"Volume", "Pan", "Crush", "Samplerate"};
    constexpr float kInitial[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, kInitial[i]);
        // Runs this class's override, so the smoothers get their targets along with the stored
        // values.
        setParameter(i, kInitial[i]);
    }
}

float SBAmper::crush(float v, float c, std::int32_t mode) noexcept
{
    if (!(c > 0.0f)) return v;
    switch (mode) {
    case crushHigh: {
        // Quantising the root makes the steps fine near silence and coarse at the peaks: v 0.25
        // with c 0.2 has root 0.5, which becomes 0.4 and then 0.16.
        const float q = quantised(std::sqrt(std::fabs(v)), c);
        return signOf(v) * q * q;
    }
    // Quantising the square does the reverse and mutes quiet input: with c 0.1, 0.3 becomes 0 and
    // 0.5 comes out near 0.447.
    case crushLow: return signOf(v) * std::sqrt(std::fabs(quantised(v * v, c)));
    case crushClip: {
        const float g = 1.0f + 20.0f * c;
        // With c 0.1 the gain is 3, so 0.5 is driven to 1.5, clamped to 1 and returned as 1/3.
        return std::clamp(quantised(v * g, c), -1.0f, 1.0f) * (1.0f / g);
    }
    default: return quantised(v, c);
    }
}

QB_REALTIME void SBAmper::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    if (!hasParameter(index)) return;
    const float x = m_values[index];
    switch (index) {
    case 0: m_volume.setTarget(2.0f * x); break;
    case 1: m_balance.setTarget(x); break;
    case 2: m_crushStep.setTarget(0.4f * x * x * x); break;
    default: m_holdControl.setTarget(x); break;
    }
}

void SBAmper::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == kCrushModeOption) m_crushMode = std::clamp(value, 0, static_cast<std::int32_t>(crushClip));
    if (index == kHoldModeOption) m_holdMode = std::clamp(value, 0, static_cast<std::int32_t>(holdAbsurd));
}

std::int32_t SBAmper::getOption(std::uint32_t index) const
{
    return index == kCrushModeOption ? m_crushMode : index == kHoldModeOption ? m_holdMode : 0;
}

void SBAmper::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == kCrushModeOption) texts.insert(texts.end(), std::begin(kCrushTexts), std::end(kCrushTexts));
    if (index == kHoldModeOption) texts.insert(texts.end(), std::begin(kHoldTexts), std::end(kHoldTexts));
}

QB_REALTIME void SBAmper::controlTick()
{
    for (SBSmoothedValue* value : {&m_volume, &m_balance, &m_crushStep, &m_holdControl}) value->controlTick();
}

QB_REALTIME std::int32_t SBAmper::start()
{
    for (SBSmoothedValue* value : {&m_volume, &m_balance, &m_crushStep, &m_holdControl}) value->jump();
    m_heldLeft = m_heldRight = 0.0f;
    // A count of 0 makes the first frame take a new pair.
    m_holdCountdown = 0;
    return 1;
}

void SBAmper::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    // Shows the gain in percent, so the default 0.5 reads 100.00.
    if (index == 0) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 200.0f));
    else if (index < 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
}

QB_REALTIME void SBAmper::process(float* left, float* right, std::uint32_t frames)
{
    const float hold = m_values[3];
    for (std::uint32_t i = 0; i < frames; ++i) {
        m_crushStep.advance();
        const auto c = static_cast<float>(m_crushStep.current);
        const float l = crush(left[i], c, m_crushMode);
        const float r = crush(right[i], c, m_crushMode);

        if (--m_holdCountdown <= 0) {
            // A stored value of 0.5 holds for 0.5 * 200 * 0.5 = 50 frames, or in dynamic mode for
            // 25 at a left level of 0.25. The left channel times both sides, and a count of 0
            // takes a new pair on the next frame.
            m_holdCountdown = static_cast<std::int32_t>(hold * 200.0f * (m_holdMode == holdDynamic ? std::fabs(l) : hold));
            m_heldLeft = l;
            m_heldRight = r;
        }
        if (m_holdMode == holdAbsurd) {
            // The held pair fades by 5 % a frame, from the frame that took it on.
            m_heldLeft = static_cast<float>(static_cast<double>(m_heldLeft) * 0.95);
            m_heldRight = static_cast<float>(static_cast<double>(m_heldRight) * 0.95);
        }

        m_balance.advance();
        m_volume.advance();
        const auto b = static_cast<float>(m_balance.current);
        const auto v = static_cast<float>(m_volume.current);
        // Balance only attenuates the far side: 0.75 halves the left and keeps the right at 1.
        const float leftFactor = b > 0.5f ? 1.0f + 2.0f * (0.5f - b) : 1.0f;
        const float rightFactor = b < 0.5f ? 1.0f + 2.0f * (b - 0.5f) : 1.0f;
        left[i] = m_heldLeft * leftFactor * v;
        right[i] = m_heldRight * rightFactor * v;
    }
}
