#include "Classes/effects/engine/SBFilterBank.h"

#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBTempoSizing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kLineBeats = 8.0;
constexpr float kShapes[9][4] = {
    {0.01f, 0.1f, 0.2f, 0.3f},  {0.01f, 0.2f, 0.3f, 0.6f},  {0.1f, 0.15f, 0.35f, 0.6f}, {0.15f, 0.25f, 0.4f, 0.6f},
    {0.6f, 0.01f, 0.6f, 0.05f}, {0.55f, 0.35f, 0.2f, 0.11f}, {0.5f, 0.3f, 0.2f, 0.01f},  {0.4f, 0.2f, 0.1f, 0.01f},
    {0.1f, 0.5f, 0.1f, 0.01f},
};
constexpr std::int32_t kOptionLimits[4] = {2, 9, 2, 2};
constexpr std::int32_t kRiga = 9;
constexpr const char* kDelayTexts[3] = {"Tonal", "Sync", "Free"};
constexpr const char* kPatternTexts[10] = {"Off", "Akea", "Duka", "Tria", "Mura", "Desa", "Sura", "Kora", "Jona", "Riga"};
constexpr const char* kPanTexts[3] = {"Off", "Pan1", "Pan2"};
constexpr const char* kThinningTexts[3] = {"Off", "2nd", "3rd"};

}  // namespace

SBFilterBank::SBFilterBank(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("FilterBank");
    constexpr const char* kNames[4] = {"Delay Time", "Frequency", "Resonance", "Bands"};
    const std::uint32_t frames = sbFramesAtSlowestTempo(timing.sampleRate(), kLineBeats) + 1;
    m_left.allocate(frames);
    m_right.allocate(frames);
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.5f);
        setParameter(i, 0.5f);
    }
    for (std::size_t k = 0; k < kBands; ++k) m_leftBank.frequency[k] = m_rightBank.frequency[k] = 0.5f;
    m_controlPeriodsPerMillisecond = timing.controlPeriodsPerMillisecond();
    m_lastFrequency = 0.5f;
    updateFrequencyTargets();
    listenForTempo(timing);
}

void SBFilterBank::updateFrequencyTargets() noexcept
{
    const float y = 7.5f * m_lastFrequency;
    const auto a = std::clamp(static_cast<std::size_t>(y), std::size_t{0}, std::size_t{7});
    const float u = y - static_cast<float>(a);
    const float inverse = 1.0f / static_cast<float>(m_bands);
    float share = 0.0f;
    for (std::size_t j = 0; j < kBands; ++j) {
        if (j >= m_bands) {
            m_frequency.target[j] = 0.0f;
            continue;
        }
        const float x = share * 2.99f;
        share += inverse;
        const auto b = std::min(static_cast<std::size_t>(x), std::size_t{2});
        const float w = x - static_cast<float>(b);
        const bool riga = m_options[1] == kRiga;
        const auto at = [&](std::size_t row, std::size_t column) { return riga ? 0.8f * m_lastFrequency : kShapes[row][column]; };
        const float value = (1.0f - u) * (1.0f - w) * at(a, b) + (1.0f - u) * w * at(a, b + 1) + u * (1.0f - w) * at(a + 1, b) +
                            u * w * at(a + 1, b + 1);
        m_frequency.target[j] = value / 2.0f;
    }
}

QB_REALTIME void SBFilterBank::setParameter(std::uint32_t index, float value)
{
    if (!hasParameter(index)) return;
    SBEffect::setParameter(index, value);
    switch (index) {
    case 1:
        if (value != m_lastFrequency) {
            m_lastFrequency = value;
            updateFrequencyTargets();
        }
        break;
    case 2: m_resonanceTarget = static_cast<double>(value * value * 0.99f); break;
    case 3: {
        const auto n = std::clamp(static_cast<std::uint32_t>(value * 30.0f + 2.0f), 2u, static_cast<std::uint32_t>(kBands));
        if (n == m_bands && m_thinning == m_appliedThinning) break;
        m_appliedThinning = m_thinning;
        m_bands = n;
        const auto every = static_cast<std::size_t>(m_appliedThinning + 1);
        for (std::size_t j = 0; j < kBands; ++j) m_gain.target[j] = j < n && j % every == 0 ? 1.0f : 0.0f;
        updateFrequencyTargets();
        break;
    }
    default: break;  // Delay Time: the glide reads it
    }
}

void SBFilterBank::setOption(std::uint32_t index, std::int32_t value)
{
    if (index >= m_options.size()) return;
    m_options[index] = std::clamp(value, 0, kOptionLimits[index]);
    if (index == 3) {
        m_thinning = m_options[3];
        setParameter(3, m_values[3]);
    }
}

std::int32_t SBFilterBank::getOption(std::uint32_t index) const
{
    return index < m_options.size() ? m_options[index] : 0;
}

void SBFilterBank::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    switch (index) {
    case 0: texts.insert(texts.end(), std::begin(kDelayTexts), std::end(kDelayTexts)); break;
    case 1: texts.insert(texts.end(), std::begin(kPatternTexts), std::end(kPatternTexts)); break;
    case 2: texts.insert(texts.end(), std::begin(kPanTexts), std::end(kPanTexts)); break;
    case 3: texts.insert(texts.end(), std::begin(kThinningTexts), std::end(kThinningTexts)); break;
    default: break;
    }
}

void SBFilterBank::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index == 0) {
        const auto beat = static_cast<double>(m_timing.framesPerBeat());
        switch (m_options[0]) {
        case 0: std::snprintf(buffer, size, "%3.2f hz", static_cast<double>(m_timing.noteFrequencyAt(60.0f + 60.0f * value))); break;
        case 1: std::snprintf(buffer, size, "%d", static_cast<int>(7.5f * value + 1.0f)); break;
        default:
            std::snprintf(buffer, size, "%3.2f ms",
                          std::trunc(static_cast<double>(value) * beat * 0.25) / static_cast<double>(m_timing.sampleRate()) * 1000.0);
            break;
        }
    } else if (index <= 3) {
        std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
    }
}

QB_REALTIME void SBFilterBank::tempoChanged()
{
    // Two bars at the slowest tempo fit the line; a faster tempo only uses less of it.
    const float capacity = static_cast<float>(m_left.capacity() > 0 ? m_left.capacity() - 1 : 0);
    m_length = std::min(m_timing.framesPerBeat() * 8.0f, capacity);
    m_left.grow(static_cast<std::uint32_t>(m_length + 1.0f));
    m_right.grow(static_cast<std::uint32_t>(m_length + 1.0f));
    if (static_cast<float>(m_write) >= m_length) m_write = 0;
}

QB_REALTIME std::int32_t SBFilterBank::start()
{
    updateFrequencyTargets();
    m_write = 0;
    for (SBSvfBank* bank : {&m_leftBank, &m_rightBank}) {
        bank->low = {};
        bank->high = {};
        bank->band = {};
    }
    m_left.clear();
    m_right.clear();
    m_inputFade = 0.0f;  // the line fills gently, so no tap clicks in
    m_frequency.current = m_frequency.target;
    m_frequency.step = {};
    m_leftBank.frequency = m_rightBank.frequency = m_frequency.current;
    m_gain.current = m_gain.target;
    m_gain.step = {};
    m_resonance.current = m_resonanceTarget;
    m_resonance.step = 0.0;
    const auto damping = static_cast<float>(1.0 - m_resonance.current);
    m_leftBank.damping.fill(damping);
    m_rightBank.damping.fill(damping);
    return 1;
}

QB_REALTIME double SBFilterBank::baseSpacing(float g) const noexcept
{
    const auto beat = static_cast<double>(m_timing.framesPerBeat());
    double d = 0.0;
    switch (m_options[0]) {
    case 0: d = static_cast<double>(m_timing.sampleRate()) / static_cast<double>(m_timing.noteFrequencyAt(60.0f + 60.0f * g)); break;
    case 1: d = beat * 0.125 * std::trunc(7.5 * static_cast<double>(g) + 1.0); break;
    default: d = beat * 0.25 * static_cast<double>(g); break;
    }
    return d < 10.0 ? 0.0 : d;
}

QB_REALTIME void SBFilterBank::Glide::tick(float perFrame) noexcept
{
    for (std::size_t k = 0; k < kBands; ++k) {
        step[k] = (target[k] - current[k]) * perFrame;
        if (step[k] > -1e-10f && step[k] < 1e-10f) {
            step[k] = 0.0f;
            current[k] = target[k];
        }
    }
}

QB_REALTIME void SBFilterBank::controlTick()
{
    // The Delay Time glide: a straight line over about 100 ms.
    if (m_values[0] != m_spacingTarget) {
        m_spacingTarget = m_values[0];
        m_spacingTicks = std::max(static_cast<std::uint32_t>(100.0f * m_controlPeriodsPerMillisecond), 1u);
        m_spacingStep = (m_spacing - m_spacingTarget) / static_cast<float>(m_spacingTicks);
    }
    if (m_spacing != m_spacingTarget) {
        m_spacing -= m_spacingStep;
        if (--m_spacingTicks == 0) {
            m_spacing = m_spacingTarget;
            m_spacingStep = 0.0f;
        }
    }
    double spacing = baseSpacing(m_spacing);
    const auto length = static_cast<double>(m_length);
    const double perFrame = static_cast<double>(m_timing.controlPeriodReciprocal());
    double position = 0.0;
    for (std::size_t j = 0; j < kBands; ++j) {
        if (position < 0.0) position += length;
        if (position >= length) position -= length;
        Delay& delay = m_delays[j];
        delay.target = position;
        delay.step = (delay.target - delay.current) * perFrame;
        if (delay.step > -1e-8 && delay.step < 1e-8) {
            delay.step = 0.0;
            delay.current = delay.target;
        }
        double next = spacing;
        switch (m_options[1]) {
        case 1: next = j < 9 ? spacing : spacing / 2.0; break;
        case 2: next = j % 2 == 0 ? spacing : spacing / 2.0; break;
        case 3: next = j % 3 == 0 ? spacing : spacing / 2.0; break;
        case 4: next = j % 3 == 0 ? spacing : spacing / 3.0; break;
        case 5: next = j < 9 ? spacing : spacing / 3.0; break;
        case 6: next = j < 9 ? spacing : j <= 16 ? spacing / 2.0 : spacing / 4.0; break;
        case 7: spacing *= 0.9; break;  // the spacing shrinks band by band
        case 8: next = j < 17 ? spacing : spacing / 2.0; break;
        case 9: next = j % 4 == 0 ? spacing : spacing / 4.0; break;
        default: break;
        }
        position += next;
    }
    m_frequency.tick(static_cast<float>(perFrame));
    m_gain.tick(static_cast<float>(perFrame));
    m_resonance.step = (m_resonanceTarget - m_resonance.current) * perFrame;
    if (m_resonance.step > -1e-8 && m_resonance.step < 1e-8) {
        m_resonance.step = 0.0;
        m_resonance.current = m_resonanceTarget;
    }
}

QB_REALTIME float SBFilterBank::tap(const float* line, double delay) const noexcept
{
    auto t = static_cast<float>(static_cast<double>(m_write) - delay);
    while (t < 0.0f) t += m_length;
    const float last = m_length - 1.0f;
    if (t >= last) {
        const auto i = static_cast<std::uint32_t>(last);
        const float f = t - std::trunc(t);
        return line[i] + f * (line[0] - line[i]);
    }
    const auto i = static_cast<std::uint32_t>(t);
    return line[i] + (t - static_cast<float>(i)) * (line[i + 1] - line[i]);
}

float SBFilterBank::outputGain() const noexcept
{
    float g = 1.0f;
    const auto r = static_cast<float>(m_resonance.current);
    if (r > 0.75f) g = 1.0f + 3.75f * (0.75f - r);
    if (m_values[3] > 0.5f) g *= 1.5f - m_values[3];
    return g;
}

QB_REALTIME void SBFilterBank::process(float* left, float* right, std::uint32_t frames)
{
    if (m_length < 2.0f) return;
    float* lineLeft = m_left.data();
    float* lineRight = m_right.data();
    const float pan = m_options[2] == 1 ? 0.5f : 0.0f;
    Lanes inLeft, inRight;
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (m_inputFade < 1.0f) m_inputFade = std::min(m_inputFade + 1.0f / 256.0f, 1.0f);
        lineLeft[m_write] = m_inputFade * left[i];
        lineRight[m_write] = m_inputFade * right[i];
        for (std::size_t j = 0; j < kBands; ++j) {
            Delay& delay = m_delays[j];
            delay.current += delay.step;
            inLeft[j] = tap(lineLeft, delay.current);
            inRight[j] = tap(lineRight, delay.current);
        }
        for (std::size_t j = 0; j < kBands; ++j) m_frequency.current[j] += m_frequency.step[j];
        m_leftBank.frequency = m_frequency.current;
        m_rightBank.frequency = m_frequency.current;
        m_resonance.current += m_resonance.step;
        if (m_resonance.step != 0.0) {
            const auto damping = static_cast<float>(1.0 - m_resonance.current);
            m_leftBank.damping.fill(damping);
            m_rightBank.damping.fill(damping);
        }
        m_leftBank.tick(inLeft);
        m_rightBank.tick(inRight);
        for (std::size_t j = 0; j < kBands; ++j) m_gain.current[j] += m_gain.step[j];
        const float g = outputGain();
        float l = 0.0f, r = 0.0f;
        for (std::size_t j = 0; j < kBands; ++j) {
            const float gain = m_gain.current[j] * g;
            const bool odd = j % 2 == 1;
            l += gain * inLeft[j] * (m_options[2] != 0 && odd ? pan : 1.0f);
            r += gain * inRight[j] * (m_options[2] != 0 && !odd ? pan : 1.0f);
        }
        left[i] = l;
        right[i] = r;
        if (static_cast<float>(++m_write) >= m_length) m_write = 0;
    }
}
