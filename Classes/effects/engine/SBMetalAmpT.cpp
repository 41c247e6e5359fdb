/*
 * Distorts the input between two groups of filters and can then hold the result to the input's
 * level. setParameter turns knob values into filter coefficients and gain targets; tempoChanged
 * derives the tangents these rest on and sends the knobs again. process writes out the gain ramps
 * piece by piece, lets runChains filter and clip into a scratch buffer, then copies or limits that
 * into the caller's channels. Filter memories and limiter envelopes carry over between pieces.
 * controlTick has to run once per control period, or the gain ramps run past their targets.
 */
#include "Classes/effects/engine/SBMetalAmpT.h"

#include "Classes/effects/engine/SBFloat4.h"
#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr const char* kStereoTexts[] = {"Mono", "Stereo"};
constexpr const char* kLimiterTexts[] = {"Normal", "SoftLimit", "HardLimit", "EvilLimit"};
constexpr float kPi = 3.1415930f;
constexpr float kLowCutHz = 253.89157f, kMidHz = 750.0f, kHighCutHz = 3600.0f, kLowHz = 240.0f, kOutputHz = 4500.0f;
// Share of the low-passed signal added back to the input: the lowest frequencies keep 1 - 0.49737,
// about half their amplitude, while high ones pass unchanged.
constexpr float kLowCutMix = -0.49737f;
// 0.01 to the power (b / rate): the envelope times of the limiter modes.
constexpr float kSoftLimitTime = 199.99998f, kHardLimitTime = 9999.999f, kEvilLimitTime = 999.99994f;

// 10^(dB / 40): the amplitude whose square is the gain of `db`.
float amplitudeOfDb(float db) noexcept
{
    return static_cast<float>(std::pow(1.059249997138977, static_cast<double>(db)));
}

// The lower bound keeps a2 below the divisor 1 + tt + tangent * bandwidth in Peak::set for a
// positive tangent, so the filter's recursion decays.
float clampedBandwidth(float k) noexcept
{
    return std::clamp(k, 0.01f, 100.0f);
}

// Recursions that decay into silence stop at 0 instead of sinking into denormal numbers.
float flushed(float v) noexcept
{
    return std::fabs(v) < 1e-20f ? 0.0f : v;
}

// Largest |x| the clipper takes in: its power then stays within float range (10^30), and beyond
// it the curve is +-1 to float precision anyway.
constexpr float kClipInputLimit = 1e12f;

// knob^-0.4 for knob >= 1 in four lanes, within about a float step of the exact power: knob =
// m 2^e with m near 1, e = 5q + r, so that knob^-0.4 = 2^(-2q) 2^-(0.4 (r + log2 m)), where the
// last exponent is small enough to keep its rounding below a float step.
[[gnu::always_inline]] inline SBFloat4 inverseKneePower(SBFloat4 knob) noexcept
{
    // Casts between these vector types reinterpret the bits. As knob is at least 1, its sign bit
    // is clear and the shift leaves just the exponent, which is never negative.
    const auto bits = (SBMask4)knob;
    SBMask4 e = (bits >> 23) - 127;
    const SBMask4 mantissaBits = (bits & 0x007fffff) | 0x3f800000;
    auto m = (SBFloat4)mantissaBits;
    const SBMask4 above = m > sbSplat4(1.41421356f);
    // Brings m into about 0.707..1.414, around 1 where the series converges fast; the exponent
    // takes up the halving. A knob of 1.5 becomes 0.75 with e = 1.
    m = above ? m * 0.5f : m;
    e -= above;  // a true lane is -1
    // log2 m from the series of atanh((m - 1) / (m + 1)); |t| < 0.1716.
    const SBFloat4 t = (m - 1.0f) / (m + 1.0f);
    const SBFloat4 t2 = t * t;
    const SBFloat4 log2m =
        t * (2.88539008f + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f))));
    // 0.2f lies slightly above one fifth, so multiples of 5 do not truncate one too low. For knob
    // = 8: e = 3, q = 0, r = 3, z = -1.2, n = -1 and f = -0.2, giving 0.871 * 0.5 = 0.435.
    const SBMask4 q = __builtin_convertvector(__builtin_convertvector(e, SBFloat4) * 0.2f, SBMask4);  // e >= 0
    const SBFloat4 r = __builtin_convertvector(e - q * 5, SBFloat4);
    const SBFloat4 z = -0.4f * (r + log2m);  // in [-1.8, 0.2]
    const SBMask4 n = __builtin_convertvector(z - 0.5f, SBMask4);  // toward zero: -2, -1 or 0
    const SBFloat4 f = z - __builtin_convertvector(n, SBFloat4);  // in (-0.5, 0.5]
    // 2^f by its Taylor series to the seventh power (remainder below 6e-9).
    const SBFloat4 p =
        1.0f + f * (0.693147181f + f * (0.240226507f + f * (0.0555041087f + f * (0.00961812911f +
                  f * (0.00133335581f + f * (0.000154035304f + f * 0.0000152527338f))))));
    // Builds the power of two directly in the exponent field. The clipper's input limit keeps e
    // near 100 at most, so the field stays positive and the scale is a normal float.
    const SBMask4 scaleBits = (n - 2 * q + 127) << 23;
    return p * (SBFloat4)scaleBits;
}

// The clipper's curve x / (1 + |x|^2.5)^0.4 in four lanes.
[[gnu::always_inline]] inline SBFloat4 clipped4(SBFloat4 x) noexcept
{
    x = sbClamp4(x, sbSplat4(-kClipInputLimit), sbSplat4(kClipInputLimit));
    const auto magnitude = (SBFloat4)((SBMask4)x & 0x7fffffff);
#if defined(__SSE__)
    const SBFloat4 root = _mm_sqrt_ps(magnitude);
#else
    SBFloat4 root;
    for (int lane = 0; lane < 4; ++lane) root[lane] = std::sqrt(magnitude[lane]);
#endif
    // x * x * root is |x|^2.5, and the sign comes from the leading x. x = 1 gives 2^-0.4 = 0.758,
    // x = 2 gives 0.937.
    return x * inverseKneePower(1.0f + x * x * root);
}

// First three terms of the tangent's series. Unlike the true tangent it has no pole at a quarter
// turn, so a corner clamped to the sample rate still gives a finite, positive value.
float tangentOf(float theta, float third) noexcept
{
    return theta + theta * theta * theta * third + theta * theta * theta * theta * theta * 0.133333f;
}

}  // namespace

// Stores the terms of a one-pole section for runChains; the tangent must not be -1, and the
// callers here pass values of zero or more.
void SBMetalAmpT::Corner::set(float tangent) noexcept
{
    t = tangent;
    tMinusOne = tangent - 1.0f;
    inverseTPlusOne = 1.0f / (tangent + 1.0f);
}

// Coefficients of a band-pass whose gain at the centre is 1 / bandwidth. Scaled by bandwidth * (a
// * a - 1) and added to the input, it gives a * a at the centre and leaves the far ends of the
// spectrum at 1; with a = 1 the section passes its input through.
void SBMetalAmpT::Peak::set(float tangent, float a, float bandwidth) noexcept
{
    const float tt = tangent * tangent;
    t = tangent;
    twoTSquaredMinusOne = 2.0f * (tt - 1.0f);
    a0Inverse = 1.0f / (1.0f + tt + tangent * bandwidth);
    a2 = 1.0f + tt - tangent * bandwidth;
    gain = bandwidth * (a * a - 1.0f);
}

SBMetalAmpT::SBMetalAmpT(SBSystemInfo& timing) : SBEffect(kTypeId, 4, timing)
{
    setDisplayName("SBMetalAmpT");
    constexpr const char* kNames[4] = {"Drive", "Low", "Mid", "High"};
    setEnvelopeTimes(kSoftLimitTime);
    for (std::uint32_t i = 0; i < 4; ++i) {
        setParameterNameAt(i, kNames[i]);
        setDefaultAt(i, 0.0f);
    }
    // Comes before the knobs are set, because setParameter builds its filters from the tangents
    // computed there.
    tempoChanged();
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, 0.0f);
    // Starts both gains at their targets, so the first block does not ramp towards them.
    m_driveGain.current = m_driveGain.target;
    m_outputGain.current = m_outputGain.target;
}

float SBMetalAmpT::tangent(float hertz, float radiansPerHertz) const noexcept
{
    return tangentOf(radiansPerHertz * std::min(hertz, m_timing.sampleRate()), 0.33333298f);
}

void SBMetalAmpT::setEnvelopeTimes(float b) noexcept
{
    const double rate = std::trunc(static_cast<double>(m_timing.sampleRate()));
    // The envelope closes 99 percent of a gap in rate / b samples, that is 1 / b seconds: 5 ms for
    // soft, 0.1 ms for hard and 1 ms for evil. At 48000 Hz the soft coefficient is about 0.981.
    m_envelopeCoefficient = std::pow(0.01, static_cast<double>(b) / rate);
}

QB_REALTIME void SBMetalAmpT::tempoChanged()
{
    const float w = kPi / m_timing.sampleRate();
    m_lowCut.set(tangent(kLowCutHz, w));
    m_midTangent = tangent(kMidHz, w);
    m_highCutTangent = tangent(kHighCutHz, w);
    m_lowTangent = tangent(kLowHz, w);
    m_outputLowPass.set(tangent(kOutputHz, 3.14159f / m_timing.sampleRate()));
    // Sending the stored knobs again rebuilds the filters from the new tangents, so this has to
    // follow the assignments above.
    for (std::uint32_t i = 0; i < 4; ++i) setParameter(i, m_values[i]);
}

void SBMetalAmpT::setOutputGain() noexcept
{
    // Lowers the output as the drive rises, from 10 dB at knob 0 to -14 dB at 0.5, where it stays.
    // With drive 0.5 and no low compensation the gain is 1.4 * 10^-0.7, about 0.279. Both the
    // drive and the low knob must call this method.
    const double level = std::clamp(10.0 - 48.0 * static_cast<double>(m_values[0]), -14.0, 40.0);
    m_outputGain.target = static_cast<float>(1.4 * std::pow(10.0, 0.05 * (level - static_cast<double>(m_lowCompensationDb))));
}

QB_REALTIME void SBMetalAmpT::setParameter(std::uint32_t index, float value)
{
    SBEffect::setParameter(index, value);
    if (!hasParameter(index)) return;
    // Reads back what the base class stored instead of using the argument, so the filters agree
    // with m_values, which tempoChanged sends again.
    const float x = m_values[index];
    switch (index) {
    case 0:
        // -12 dB to 48 dB: knob 0 gives a gain of 0.251, knob 1 about 251.
        m_driveGain.target = static_cast<float>(std::pow(10.0, static_cast<double>(60.0f * x - 12.0f) * 0.05));
        setOutputGain();
        break;
    case 1: {
        const float a = amplitudeOfDb(30.0f * x - 12.0f);
        m_low.set(m_lowTangent, a, clampedBandwidth(2.9999995f / (1.9999999f * a)));
        // Two fifths of the low boost in dB, taken off the output gain: knob 1 boosts by 18 dB and
        // lowers the output by 7.2 dB, knob 0.4 does neither.
        m_lowCompensationDb = 12.0f * x - 4.8f;
        setOutputGain();
        break;
    }
    case 2: {
        // -18 dB to 18 dB, flat at 0.5. Knob 1 gives a = 2.82, a centre gain of 7.94 and a
        // bandwidth of 0.251, so stronger boosts are narrower.
        const float a = amplitudeOfDb(36.0f * x - 18.0f);
        m_mid.set(m_midTangent, a, clampedBandwidth(0.99999988f / (1.4142135f * a)));
        break;
    }
    default: {
        const float rate = m_timing.sampleRate();
        const float p = amplitudeOfDb(24.0f * x);
        // The shelf's upper corner rises with p while its lower one, p * p below, falls to 1400 /
        // p, so its middle stays at 1400 Hz. Knob 1 gives p = 3.98, a corner near 5570 Hz and a
        // boost of 14.8.
        const float corner = std::clamp(1400.0f * p, 0.0f, rate);
        m_presence.set(tangentOf(corner * kPi / rate, 0.333333f));
        m_presenceBoost = p * p - 1.0f;
        const float a = amplitudeOfDb(-4.0f * x);
        m_highCut.set(m_highCutTangent, a, clampedBandwidth(0.99999988f / (1.4142135f * a)));
        break;
    }
    }
}

void SBMetalAmpT::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == kStereoOption) {
        m_stereoMode = std::clamp(value, 0, 1);
    } else if (index == kLimiterOption) {
        // With the limiter off the last coefficient stays in place; process skips the envelopes in
        // that mode.
        m_limiterMode = std::clamp(value, 0, static_cast<std::int32_t>(evilLimit));
        if (m_limiterMode == softLimit) setEnvelopeTimes(kSoftLimitTime);
        if (m_limiterMode == hardLimit) setEnvelopeTimes(kHardLimitTime);
        if (m_limiterMode == evilLimit) setEnvelopeTimes(kEvilLimitTime);
    }
}

std::int32_t SBMetalAmpT::getOption(std::uint32_t index) const
{
    return index == kStereoOption ? m_stereoMode : index == kLimiterOption ? m_limiterMode : 0;
}

void SBMetalAmpT::optionText(std::uint32_t index, std::vector<std::string>& texts) const
{
    if (index == kStereoOption) texts.insert(texts.end(), std::begin(kStereoTexts), std::end(kStereoTexts));
    if (index == kLimiterOption) texts.insert(texts.end(), std::begin(kLimiterTexts), std::end(kLimiterTexts));
}

QB_REALTIME void SBMetalAmpT::controlTick()
{
    for (FloatGlide* glide : {&m_driveGain, &m_outputGain}) {
        // Spreads the remaining gap evenly over one control period. At the next tick a tiny
        // remainder gives a step near zero, and the snap below then lands exactly on the target.
        glide->step = (glide->target - glide->current) * m_timing.controlPeriodReciprocal();
        if (glide->step > -1e-7f && glide->step < 1e-7f) {
            glide->step = 0.0f;
            glide->current = glide->target;
        }
    }
}

QB_REALTIME std::int32_t SBMetalAmpT::start()
{
    m_envelopes.fill(0.0);
    return 1;
}

void SBMetalAmpT::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index < 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value * 100.0f));
}

float SBMetalAmpT::softClip(float x) noexcept
{
    // Runs one value through the four-lane curve, so a caller gets the same result as the audio
    // path.
    return clipped4(sbSplat4(x))[0];
}

namespace {

// One value for each running chain: a float for the left chain alone, or the left and the right
// chain's values in the first two lanes of four, so that both run through one instruction.
template <class Lanes>
constexpr std::uint32_t kChainCount = 1;
template <>
constexpr std::uint32_t kChainCount<SBFloat4> = 2;

template <class Lanes>
Lanes chainValues(float left, float right) noexcept;
template <>
float chainValues<float>(float left, float) noexcept
{
    return left;
}
template <>
SBFloat4 chainValues<SBFloat4>(float left, float right) noexcept
{
    // The spare lanes are zero in signals, coefficients and memories alike, so their recursions
    // stay at zero.
    return SBFloat4{left, right, 0.0f, 0.0f};
}

float chainValue(float v, std::size_t) noexcept
{
    return v;
}
float chainValue(SBFloat4 v, std::size_t chain) noexcept
{
    return v[chain];
}

void storeChains(float* to, float v) noexcept
{
    *to = v;
}
void storeChains(float* to, SBFloat4 v) noexcept
{
    // Copies two lanes only: a store of all four would overwrite the next frame's slot, and after
    // the last frame run beyond the results.
    std::memcpy(to, &v, 2 * sizeof(float));
}

float flushedLanes(float v) noexcept
{
    return flushed(v);
}
SBFloat4 flushedLanes(SBFloat4 v) noexcept
{
    // |v| by its sign bit cleared, the flushed lanes' bits cleared: three instructions.
    const auto magnitude = (SBFloat4)((SBMask4)v & 0x7fffffff);
    return (SBFloat4)((SBMask4)v & ~(magnitude < 1e-20f));
}

}  // namespace

// Filters into out, clips out in place, then filters it again, so out is both scratch space and
// result. It must not overlap the inputs, which process still needs for its limiter.
template <class Lanes>
QB_REALTIME void SBMetalAmpT::runChains(const float* inLeft, const float* inRight, const float* drive,
                                        const float* outputGain, float* out, std::uint32_t frames) noexcept
{
    // Stage by stage over the piece: the recursions run over contiguous samples, each chain's
    // lane waiting only on itself, and the clipper, which keeps no state, four samples at a time.
    // Every lane computes exactly what one chain's scalar steps would.
    constexpr std::uint32_t chains = kChainCount<Lanes>;
    const auto both = [](float left, float right) { return chainValues<Lanes>(left, right); };
    const auto splat = [&both](float v) { return both(v, v); };
    struct OnePole {
        Lanes t, tMinusOne, inverseTPlusOne;
    };
    struct PeakLanes {
        Lanes t, twoTSquaredMinusOne, a0Inverse, a2, gain;
    };
    struct PeakMemory {
        Lanes x1, x2, b1, b2;
    };
    const auto onePoleOf = [&splat](const Corner& c) { return OnePole{splat(c.t), splat(c.tMinusOne), splat(c.inverseTPlusOne)}; };
    const auto peakOf = [&splat](const Peak& p) {
        return PeakLanes{splat(p.t), splat(p.twoTSquaredMinusOne), splat(p.a0Inverse), splat(p.a2), splat(p.gain)};
    };
    const auto memoryOf = [&both](const PeakState& l, const PeakState& r) {
        return PeakMemory{both(l.x1, r.x1), both(l.x2, r.x2), both(l.b1, r.b1), both(l.b2, r.b2)};
    };
    // Keeps one state and hands back the new and the previous one. Their sum times t is the
    // low-pass output, their difference the high-pass output, so one recursion serves both uses
    // below.
    const auto onePole = [](const OnePole& corner, Lanes& state, Lanes x, Lanes& previous) {
        previous = state;
        state = flushedLanes((x - corner.tMinusOne * previous) * corner.inverseTPlusOne);
        return state;
    };
    const auto peak = [](const PeakLanes& p, PeakMemory& m, Lanes x) {
        const Lanes b = (p.t * (x - m.x2) - p.twoTSquaredMinusOne * m.b1 - p.a2 * m.b2) * p.a0Inverse;
        // The older values have to move before the newer ones replace them, and b must be computed
        // before either.
        m.x2 = m.x1;
        m.x1 = x;
        m.b2 = m.b1;
        m.b1 = flushedLanes(b);
        return x + p.gain * b;
    };

    const OnePole lowCutCorner = onePoleOf(m_lowCut), presenceCorner = onePoleOf(m_presence),
                  outputCorner = onePoleOf(m_outputLowPass);
    const PeakLanes mid = peakOf(m_mid), highCut = peakOf(m_highCut), low = peakOf(m_low);
    const Lanes presenceBoost = splat(m_presenceBoost), lowCutMix = splat(kLowCutMix);
    const Channel& l = m_channels[0];
    const Channel& r = m_channels[1];
    // The memories live in locals during the loops and return to m_channels at the end; leaving
    // early would lose them. For float lanes the right channel's values are ignored.
    Lanes lowCutState = both(l.lowCut.v, r.lowCut.v), presenceState = both(l.presence.v, r.presence.v),
          outputState = both(l.output.v, r.output.v);
    PeakMemory midState = memoryOf(l.mid, r.mid), highCutState = memoryOf(l.highCut, r.highCut),
               lowState = memoryOf(l.low, r.low);

    for (std::uint32_t i = 0; i < frames; ++i) {
        Lanes x = both(inLeft[i], inRight[i]) * drive[i];
        Lanes previous{};
        const Lanes lowCut = onePole(lowCutCorner, lowCutState, x, previous);
        x += lowCutMix * (lowCutCorner.t * (lowCut + previous));
        x = peak(mid, midState, x);
        const Lanes presence = onePole(presenceCorner, presenceState, x, previous);
        // The difference is the high-passed signal, so high frequencies gain up to 1 +
        // presenceBoost, which is p * p, while low ones stay as they are.
        storeChains(out + chains * i, x + presenceBoost * (presence - previous));
    }
    // Works in whole groups of four, so out needs room for the count rounded up: five mono frames
    // touch eight floats. process zeroes the buffer first, which gives the extra lanes defined
    // values.
    for (std::uint32_t i = 0; i < frames * chains; i += 4) sbStore4(out + i, clipped4(sbLoad4(out + i)));
    for (std::uint32_t i = 0; i < frames; ++i) {
        Lanes x = both(out[chains * i], out[chains * i + chains - 1]);
        x = peak(highCut, highCutState, x);
        x = peak(low, lowState, x);
        Lanes previous{};
        // The output gain comes after the clipper, so it changes the level but not the amount of
        // distortion.
        const Lanes output = onePole(outputCorner, outputState, x * outputGain[i], previous);
        storeChains(out + chains * i, outputCorner.t * (output + previous));
    }

    const auto keep = [](PeakState& s, const PeakMemory& m, std::size_t chain) {
        s = {chainValue(m.x1, chain), chainValue(m.x2, chain), chainValue(m.b1, chain), chainValue(m.b2, chain)};
    };
    // In mono this writes the first channel only, so the right chain's memories keep their last
    // stereo values.
    for (std::size_t chain = 0; chain < chains; ++chain) {
        Channel& c = m_channels[chain];
        c.lowCut.v = chainValue(lowCutState, chain);
        c.presence.v = chainValue(presenceState, chain);
        c.output.v = chainValue(outputState, chain);
        keep(c.mid, midState, chain);
        keep(c.highCut, highCutState, chain);
        keep(c.low, lowState, chain);
    }
}

QB_REALTIME void SBMetalAmpT::process(float* left, float* right, std::uint32_t frames)
{
    const bool stereo = m_stereoMode != 0;
    for (std::uint32_t done = 0; done < frames; done += kPieceFrames) {
        // The last piece may be shorter; the cap keeps each piece within the fixed arrays below.
        const std::uint32_t n = std::min(frames - done, kPieceFrames);
        float* const inLeft = left + done;
        float* const inRight = right + done;
        alignas(16) float drive[kPieceFrames], outputGain[kPieceFrames];
        alignas(16) float out[2 * kPieceFrames] = {};  // one result a frame, or left and right
        for (std::uint32_t i = 0; i < n; ++i) {
            // Both ramps advance once per frame, before the chains run, so left and right share
            // the same gains.
            m_driveGain.current += m_driveGain.step;
            drive[i] = m_driveGain.current;
            m_outputGain.current += m_outputGain.step;
            outputGain[i] = m_outputGain.current;
        }
        // Mono plays the left result on both sides; the right chain rests until stereo.
        if (stereo)
            runChains<SBFloat4>(inLeft, inRight, drive, outputGain, out, n);
        else
            runChains<float>(inLeft, inRight, drive, outputGain, out, n);
        // The right result sits at stride * i + stride - 1: index i in mono, the left value
        // itself, and 2 * i + 1 in stereo.
        const std::uint32_t stride = stereo ? 2 : 1;

        if (m_limiterMode == limiterOff) {
            for (std::uint32_t i = 0; i < n; ++i) {
                inLeft[i] = flushed(out[stride * i]);
                inRight[i] = flushed(out[stride * i + stride - 1]);
            }
            continue;
        }
        // Evil mode raises the sample before its envelope is measured, so the limiter sets in at a
        // quarter of the usual output level.
        const float boost = m_limiterMode == evilLimit ? 4.0f : 1.0f;
        // Left and right side by side in two lanes, without a branch: where the output's
        // envelope is above the input's, the sample is scaled by their ratio, else by 1.
        using Double2 = double __attribute__((vector_size(16)));
        const double c = m_envelopeCoefficient;
        Double2 inEnvelope = {m_envelopes[0], m_envelopes[1]};
        Double2 outEnvelope = {m_envelopes[2], m_envelopes[3]};
        for (std::uint32_t i = 0; i < n; ++i) {
            const float outLeft = out[stride * i] * boost;
            const float outRight = out[stride * i + stride - 1] * boost;
            // Must be read before the samples are overwritten below, as the caller's buffers hold
            // both the input and the result.
            const Double2 inMagnitude = {std::fabs(inLeft[i]), std::fabs(inRight[i])};
            const Double2 outMagnitude = {std::fabs(outLeft), std::fabs(outRight)};
            inEnvelope = c * (inEnvelope - inMagnitude) + inMagnitude;
            outEnvelope = c * (outEnvelope - outMagnitude) + outMagnitude;
            // Envelopes of 0.25 in and 0.5 out give a ratio of 0.5. A lane with both at zero
            // divides 0 by 0, but the comparison is false there and selects 1.
            const Double2 ratio = outEnvelope > inEnvelope ? inEnvelope / outEnvelope : Double2{1.0, 1.0};
            const auto leftRatio = static_cast<float>(ratio[0]);
            // Mono scales both sides by the left ratio.
            const float rightRatio = stereo ? static_cast<float>(ratio[1]) : leftRatio;
            // A limiter ratio from fading envelopes can shrink a sample into the denormals.
            inLeft[i] = flushed(outLeft * leftRatio);
            inRight[i] = flushed(outRight * rightRatio);
        }
        // The order, input left and right and then output left and right, must match the loads
        // above the loop.
        m_envelopes = {inEnvelope[0], inEnvelope[1], outEnvelope[0], outEnvelope[1]};
    }
}
