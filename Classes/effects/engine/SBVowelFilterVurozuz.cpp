/*
 * Turns two vowels, a mix and a resonance into a pair of filters per channel and runs audio
 * through them. Parameter changes and the mix glide set m_f1 and m_f2 through setFormants, then
 * computeCoefficients converts those frequencies and m_l into m_filters for the current mode.
 * process only reads m_filters, so a change of formant, resonance, mode or sample rate takes
 * effect only after computeCoefficients has run. The mix moves in controlTick, once per control
 * period, and not per frame.
 */
#include "Classes/effects/engine/SBVowelFilterVurozuz.h"

#include "Classes/effects/engine/SBDirectFilter.h"
#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Formants are in hertz and not in ascending order: "OE" pairs 1500 with 500. The factor 8 in
// vowelIndex is the number of rows minus 1, so adding a vowel means changing kVowelCount and that
// factor too.
struct Vowel {
    const char* label;
    float formant1;
    float formant2;
};

constexpr Vowel kVowels[SBVowelFilterVurozuz::kVowelCount] = {
    {"U", 320, 800},    {"O", 500, 1000}, {"A:", 700, 1150}, {"A", 1000, 1400}, {"OE", 1500, 500},
    {"UE", 1650, 320},  {"AE", 1800, 700}, {"E", 2300, 500},  {"I", 3200, 320},
};

constexpr const char* kModeTexts[] = {"Highpass", "Lowpass", "Bandpass", "Comp"};
// The comb buffers hold 512 frames at 44.1 kHz; sized once for the highest rate a host takes.
constexpr float kCombFramesAt44k = 512.0f;
constexpr float kHighestSampleRate = 196000.0f;
// Bounds the comb delay to what the buffers hold: 500 / 45 is 11.11 ms, which is 490 frames at
// 44.1 kHz, below the 512 reserved there.
constexpr float kLowestCombHz = 45.0f;
constexpr float kMixGlideMilliseconds = 24.0f;

// Recursions that decay into silence stop at 0 instead of sinking into denormal numbers.
float vowelFlushed(float v) noexcept
{
    return std::fabs(v) < 1e-20f ? 0.0f : v;
}

std::uint32_t combFrames(float sampleRateFactor) noexcept
{
    return static_cast<std::uint32_t>(kCombFramesAt44k * sampleRateFactor);
}

}  // namespace

// The order matters: band uses the high of the previous step, low uses the band just computed, and
// high closes the loop from both. Swapping the lines changes the tuning and the stability of the
// filter.
void SBVowelFilterVurozuz::StateVariable::run(float x, float f, float q) noexcept
{
    band = vowelFlushed(band + f * high);
    low = vowelFlushed(low + f * band);
    high = x - (q * band + low);
}

SBVowelFilterVurozuz::SBVowelFilterVurozuz(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("Vowelfilter");
    for (SBSampleBuffer& buffer : m_combBuffers) buffer.allocate(combFrames(kHighestSampleRate / 44100.0f));
    // Must precede the setParameter calls below, whose coefficients use the scales derived here
    // from the sample rate.
    tempoChanged();
    constexpr const char* kNames[4] = {"Vowel A", "Vowel B", "Vowel Mix", "Resonance"};
    constexpr float kInitial[4] = {0.1099f, 1.0f, 0.7299f, 1.0f};
    // For the mix this sets only the target. m_mixCurrent stays 0, so the formants start at those
    // of vowel A, 500 and 1000 Hz, and glide away once controlTick runs.
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, kInitial[i]);
        setParameter(i, kInitial[i]);
    }
}

// Rounds to the nearest vowel: 0.1099 gives 0.8792 + 0.5 = 1.3792, so 1 ("O"), and 1.0 gives 8.5,
// so 8 ("I"). The clamp matters because parameterText indexes kVowels with the result directly.
std::int32_t SBVowelFilterVurozuz::vowelIndex(float x) noexcept
{
    return std::clamp(static_cast<std::int32_t>(8.0f * x + 0.5f), 0, kVowelCount - 1);
}

float SBVowelFilterVurozuz::formant1(std::int32_t k) noexcept
{
    return kVowels[std::clamp(k, 0, kVowelCount - 1)].formant1;
}

float SBVowelFilterVurozuz::formant2(std::int32_t k) noexcept
{
    return kVowels[std::clamp(k, 0, kVowelCount - 1)].formant2;
}

QB_REALTIME void SBVowelFilterVurozuz::tempoChanged()
{
    const float rate = m_timing.sampleRate();
    m_columnScale = 20.0f / rate;
    // The two limits keep the biquad's frequency above 0 and below half the sample rate: about
    // 1.79 and 20753 Hz at 44.1 kHz.
    m_topCutoff = rate * 0.47058824f;
    m_bottomCutoff = rate * 4.0690105e-5f;
    m_angularFactor = 6.28319f / rate;
    m_framesPerMillisecond = rate * 0.001f;
    const float z = 3.14159f * std::min(rate, 6000.0f) / rate;
    m_combK = z + 0.333333f * z * z * z + 1.333333f * z * z * z * z * z;
    m_combKMinusOne = m_combK - 1.0f;
    m_combInverseKPlusOne = 1.0f / (m_combK + 1.0f);
    // Old contents were spaced for the previous rate, so they are dropped, and the write positions
    // return to 0 to be valid for whatever size the buffers now have.
    for (SBSampleBuffer& buffer : m_combBuffers) {
        buffer.grow(combFrames(m_timing.sampleRateFactor()));
        buffer.clear();
    }
    m_writePositions.fill(0);
    computeCoefficients();
}

// Interpolates linearly in hertz at the gliding mix, not at its target. Between "O" (500 Hz) and
// "I" (3200 Hz) a mix of 0.5 puts the first formant at 500 + 0.5 * 2700 = 1850 Hz.
void SBVowelFilterVurozuz::setFormants() noexcept
{
    const float c = m_mixCurrent;
    m_f1 = formant1(m_vowelA) + c * (formant1(m_vowelB) - formant1(m_vowelA));
    m_f2 = formant2(m_vowelA) + c * (formant2(m_vowelB) - formant2(m_vowelA));
}

float SBVowelFilterVurozuz::rowPosition(std::int32_t mode) const noexcept
{
    const float top = mode == stackedBandPass ? 0.8f : 0.96f;
    if (m_l > top) return 10.0f * top;
    return m_l < 0.0f ? 0.0f : 10.0f * m_l;
}

SBVowelFilterVurozuz::Coefficients SBVowelFilterVurozuz::coefficientsFor(float hertz) const noexcept
{
    // Only the fields of the current mode are filled; the others stay 0, which is why setOption
    // has to recompute.
    Coefficients c;
    switch (m_mode) {
    case stateVariable:
    case stackedBandPass: {
        const float x = hertz * m_columnScale;
        // Once x reaches 0.5, taking off 0.5 before truncating leaves a remainder from 0.5 to just
        // under 1.5: x = 1.7 gives i = 1 and e = 0.7, x = 1.2 gives i = 0 and e = 1.2. From 10 on,
        // column 10 is used with no remainder. The row is split the same way, so r = 9.6 becomes
        // row 9 and g = 0.6.
        const auto i = static_cast<std::int32_t>(x - 0.5f);
        const float e = i < 10 ? x - static_cast<float>(i) : 0.0f;
        const std::int32_t column = std::min(i, 10);
        const float r = rowPosition(m_mode);
        const auto row = static_cast<std::int32_t>(r - 0.5f);
        const float g = r - static_cast<float>(row);
        c.f = SBDirectFilter::tunedFrequency(row, g, column, e);
        c.q = SBDirectFilter::tunedDamping(row, g, column, e);
        break;
    }
    case biquad: {
        const float limited = hertz > m_topCutoff ? m_topCutoff : std::max(hertz, m_bottomCutoff);
        const double w = static_cast<double>(limited * m_angularFactor);
        const auto s = static_cast<float>(std::sin(w));
        const auto co = static_cast<float>(std::sin(w + 1.5707965));
        // More resonance makes alpha smaller and the band narrower. The factor 0.98 leaves alpha
        // at 0.02 * s when m_l is 1, so a2 stays above -1 and the recursion still decays.
        const float alpha = s * (1.0f - 0.98f * m_l);
        c.b0 = 0.5f * s / (1.0f + alpha);
        c.a1 = 2.0f * co / (1.0f + alpha);
        c.a2 = (alpha - 1.0f) / (1.0f + alpha);
        break;
    }
    // Half a period in frames: 320 Hz gives 1.5625 ms, or 68.9 frames at 44.1 kHz. As m_feedback
    // is negative, a wave returns inverted after half its period and so reinforces itself at that
    // frequency.
    default: c.delay = 500.0f / std::max(hertz, kLowestCombHz) * m_framesPerMillisecond; break;
    }
    return c;
}

void SBVowelFilterVurozuz::computeCoefficients() noexcept
{
    m_filters[0] = coefficientsFor(m_f1);
    m_filters[1] = coefficientsFor(m_f2);
    m_feedback = -m_l;
}

QB_REALTIME void SBVowelFilterVurozuz::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    if (!hasParameter(index)) return;
    const float x = m_values[index];
    switch (index) {
    case 0:
    case 1:
        (index == 0 ? m_vowelA : m_vowelB) = vowelIndex(x);
        // A new vowel is not glided; the formants jump at once to their place at the current mix.
        setFormants();
        computeCoefficients();
        break;
    case 2: m_mixTarget = x; break;
    default:
        m_resonance = x;
        // The exponent lifts the middle of the range: 0.5 becomes about 0.56, while 0 and 1 stay
        // put.
        m_l = static_cast<float>(std::pow(static_cast<double>(x), 0.84));
        computeCoefficients();
        break;
    }
}

void SBVowelFilterVurozuz::setOption(std::uint32_t index, std::int32_t value)
{
    if (index != kModeOption) return;
    const std::int32_t type = std::clamp(value, 0, 4);
    // Both 3, the place of the last text in kModeTexts, and 4, the value getOption reports for the
    // combs, arrive here as comb, so a value read back can be set again.
    m_mode = type >= 3 ? comb : type;
    computeCoefficients();
}

std::int32_t SBVowelFilterVurozuz::getOption(std::uint32_t index) const
{
    return index == kModeOption ? m_mode : 0;
}

void SBVowelFilterVurozuz::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == kModeOption) texts.insert(texts.end(), std::begin(kModeTexts), std::end(kModeTexts));
}

void SBVowelFilterVurozuz::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index < 2) std::snprintf(buffer, size, "%s", kVowels[vowelIndex(value)].label);
    else if (index < 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
}

void SBVowelFilterVurozuz::parameterLabels(std::uint32_t index, std::vector<std::string>& labels) const
{
    if (index < 2)
        for (const Vowel& vowel : kVowels) labels.emplace_back(vowel.label);
}

QB_REALTIME void SBVowelFilterVurozuz::controlTick()
{
    // A new target restarts the full glide time from wherever the mix stands. At 1.5 control
    // periods per millisecond a glide takes 36 ticks, and going from 0 to 0.72 gives a step of
    // -0.02, which is subtracted on each tick.
    if (m_mixTarget != m_mixLastTarget) {
        m_mixLastTarget = m_mixTarget;
        m_mixTicks = kMixGlideMilliseconds * m_timing.controlPeriodsPerMillisecond();
        m_mixStep = (m_mixCurrent - m_mixTarget) / m_mixTicks;
    }
    if (m_mixCurrent != m_mixTarget) {
        m_mixCurrent -= m_mixStep;
        m_mixTicks -= 1.0f;
        // Landing exactly on the target ends the glide despite rounding or a fractional tick
        // count; otherwise the inequality test above could stay true.
        if (!(m_mixTicks > 0.0f)) {
            m_mixCurrent = m_mixTarget;
            m_mixStep = 0.0f;
        }
        setFormants();
    }
    computeCoefficients();
}

float SBVowelFilterVurozuz::saturated(float u) noexcept
{
    // Held to +-2, where the curve peaks at +-1: beyond it the curve would turn back and feed
    // the loop a growing value.
    const float v = std::clamp(u, -2.0f, 2.0f);
    return v * (1.0f - std::fabs(v) * 0.25f);
}

// One-pole low-pass inside the comb loop, with combM as its memory. A steady input of 1 settles at
// m = 1 / (2K) and returns K * 2m = 1, so low frequencies keep the full feedback while high ones
// fade faster.
float SBVowelFilterVurozuz::damped(FilterState& state, float s) const noexcept
{
    const float m = vowelFlushed((s - m_combKMinusOne * state.combM) * m_combInverseKPlusOne);
    const float y = m_combK * (m + state.combM);
    state.combM = m;
    return y;
}

QB_REALTIME void SBVowelFilterVurozuz::process(float* left, float* right, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::array<float, 2> out{};
        const std::array<float, 2> in{left[i], right[i]};
        for (std::size_t ch = 0; ch < 2; ++ch) {
            ChannelState& channel = m_channels[ch];
            std::array<float, 2> y{};
            for (std::size_t fi = 0; fi < 2; ++fi) {
                const Coefficients& c = m_filters[fi];
                FilterState& state = channel.filters[fi];
                switch (m_mode) {
                case stateVariable:
                    state.single.run(in[ch], c.f, c.q);
                    // The first formant sets the edge of a high-pass and the second the centre of
                    // a band-pass.
                    y[fi] = fi == 0 ? state.single.high : state.single.band;
                    break;
                case biquad: {
                    // Taking the difference from the previous input means that a constant offset
                    // adds nothing to the filter.
                    const float v = c.b0 * in[ch] - c.b0 * channel.x1 + c.a1 * state.y1 + c.a2 * state.y2;
                    state.y2 = state.y1;
                    state.y1 = vowelFlushed(v);
                    y[fi] = v;
                    break;
                }
                case stackedBandPass:
                    state.stage1.run(in[ch], c.f, c.q);
                    state.stage2.run(state.stage1.band, c.f, c.q);
                    y[fi] = state.stage2.band;
                    break;
                default: {
                    SBSampleBuffer& buffer = m_combBuffers[fi * 2 + ch];
                    const std::uint32_t length = buffer.size();
                    if (length == 0) break;  // no memory for the loop: silence
                    const std::uint32_t write = m_writePositions[fi];
                    // A negative position wraps once: write = 10 and a delay of 68.9 give -58,
                    // which is 454 in a buffer of 512. The clamp below covers a delay longer than
                    // the buffer.
                    auto read = static_cast<std::int32_t>(static_cast<float>(write) - c.delay);
                    if (read < 0) read += static_cast<std::int32_t>(length);
                    const auto at = static_cast<std::uint32_t>(std::clamp(read, 0, static_cast<std::int32_t>(length) - 1));
                    if (ch == 0) {
                        buffer.data()[write] = saturated(in[ch] + m_feedback * state.combY);
                        state.combY = damped(state, buffer.data()[at]);
                    } else {
                        // The right side hears its loop one frame later, with the same delay.
                        state.combY = damped(state, state.combRead);
                        buffer.data()[write] = saturated(in[ch] + m_feedback * state.combY);
                        state.combRead = buffer.data()[at];
                    }
                    y[fi] = state.combY;
                    break;
                }
                }
            }
            // Stored after both filters have used the old value, and in every mode, so the biquads
            // find the true previous input when they are switched on.
            channel.x1 = in[ch];
            out[ch] = 0.7f * (y[0] + y[1]);
        }
        // Left and right share one write position per filter, so it advances only after both have
        // written. The wrap tests the left buffer's size alone and relies on the right one being
        // equal.
        if (m_mode == comb)
            for (std::size_t fi = 0; fi < 2; ++fi)
                if (++m_writePositions[fi] >= m_combBuffers[fi * 2].size()) m_writePositions[fi] = 0;
        left[i] = out[0];
        right[i] = out[1];
    }
}
