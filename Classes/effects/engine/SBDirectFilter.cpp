/*
 * Turns a cutoff and resonance request into coefficients for one of five filter kinds and runs
 * sample blocks through them in place. setup() and glideTo() store the mapped request and let
 * updateCoefficients() derive the values; processStereo() then picks the run() instance of the
 * kind, which advances the glide and hands each frame to filterFrame(). The two gliding values are
 * one shared pair: f and q for high-pass and low-pass, the delay for the comb. A glide is sized
 * for one block, so glideTo() comes before a block, with that block's frame count.
 */
#include "Classes/effects/engine/SBDirectFilter.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

using Tuning = std::array<std::array<float, 11>, 11>;

// Rows are resonance steps 0..10, columns cutoff steps of a twentieth of the sample rate.
constexpr Tuning kFrequencyTuning{{
    {0, 0.28179f, 0.50392f, 0.67389f, 0.79907f, 0.88669f, 0.94379f, 0.97723f, 0.99363f, 0.99928f, 1},
    {0, 0.26786f, 0.48407f, 0.65359f, 0.78162f, 0.87363f, 0.93532f, 0.97267f, 0.99182f, 0.99893f, 1},
    {0, 0.26856f, 0.48734f, 0.65972f, 0.78975f, 0.88224f, 0.94279f, 0.97777f, 0.99423f, 0.99942f, 1},
    {0, 0.27649f, 0.50324f, 0.68198f, 0.81531f, 0.90772f, 0.96477f, 0.99359f, 1.00275f, 1.00181f, 1},
    {0, 0.28623f, 0.52349f, 0.71124f, 0.85073f, 0.94503f, 0.9993f, 1.02091f, 1.01969f, 1.0079f, 1},
    {0, 0.29479f, 0.54314f, 0.74218f, 0.89103f, 0.99094f, 1.04567f, 1.06171f, 1.0489f, 1.02123f, 1},
    {0, 0.30096f, 0.56004f, 0.77212f, 0.93399f, 1.04458f, 1.10525f, 1.12022f, 1.09724f, 1.04906f, 1},
    {0, 0.30477f, 0.57404f, 0.80089f, 0.97993f, 1.10753f, 1.18205f, 1.20407f, 1.17679f, 1.10642f, 1},
    {0, 0.30704f, 0.58651f, 0.83036f, 1.03154f, 1.18417f, 1.28356f, 1.32609f, 1.30851f, 1.22458f, 1},
    {0, 0.30915f, 0.6f, 0.86424f, 1.09408f, 1.28234f, 1.42234f, 1.50739f, 1.52901f, 1.46875f, 1},
    {0, 0.31287f, 0.61803f, 0.90798f, 1.17557f, 1.41421f, 1.61803f, 1.78201f, 1.90211f, 1.97538f, 1},
}};

// Same axes as the frequency table, so one set of row, column and weights addresses both.
constexpr Tuning kDampingTuning{{
    {2, 1.71821f, 1.49608f, 1.32611f, 1.20093f, 1.11331f, 1.05621f, 1.02277f, 1.00637f, 1.00072f, 1},
    {1.91489f, 1.67581f, 1.48093f, 1.32643f, 1.20819f, 1.12193f, 1.06314f, 1.02696f, 1.00814f, 1.00107f, 1},
    {1.70715f, 1.531f, 1.38353f, 1.26343f, 1.16909f, 1.0987f, 1.05009f, 1.02033f, 1.0055f, 1.00057f, 1},
    {1.45825f, 1.34133f, 1.24241f, 1.16103f, 1.09683f, 1.04942f, 1.0181f, 1.0014f, 0.99642f, 0.99816f, 1},
    {1.21543f, 1.14522f, 1.0866f, 1.03954f, 1.00412f, 0.9806f, 0.96907f, 0.96905f, 0.97842f, 0.99199f, 1},
    {0.99227f, 0.95591f, 0.9278f, 0.90798f, 0.8968f, 0.89479f, 0.90257f, 0.92044f, 0.94731f, 0.9785f, 1},
    {0.78587f, 0.77299f, 0.76648f, 0.76669f, 0.77413f, 0.78964f, 0.81432f, 0.84938f, 0.89542f, 0.95031f, 1},
    {0.58928f, 0.59101f, 0.59814f, 0.61116f, 0.63087f, 0.65844f, 0.69558f, 0.74466f, 0.80887f, 0.89204f, 1},
    {0.39527f, 0.40389f, 0.41692f, 0.43503f, 0.45924f, 0.49105f, 0.53275f, 0.588f, 0.6631f, 0.77138f, 1},
    {0.1992f, 0.2072f, 0.21803f, 0.23231f, 0.25094f, 0.27533f, 0.30773f, 0.35206f, 0.41611f, 0.52063f, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
}};

constexpr float kQuarterTurn = 1.5707965f;
// Samples and states below this are silence: a filter ringing out after a burst would otherwise
// fall through the denormal range.
constexpr float kSilence = 1e-20f;

inline float silenced(float v) noexcept { return std::fabs(v) < kSilence ? 0.0f : v; }

// Every value of a state of floats, silenced.
template <class State>
void silenceTinyValues(State& state) noexcept
{
    // The state is rewritten as an array of floats, so it must hold nothing but floats; the
    // assertion checks only its size and copyability.
    static_assert(std::is_trivially_copyable_v<State> && sizeof(State) % sizeof(float) == 0);
    std::array<float, sizeof(State) / sizeof(float)> values;
    std::memcpy(values.data(), &state, sizeof state);
    for (float& v : values) v = silenced(v);
    std::memcpy(static_cast<void*>(&state), values.data(), sizeof state);
}

// Blends columns cc, cc + 1 by e and rows j, j + 1 by g; both weights may pass 1 (extrapolation).
float tuned(const Tuning& table, int row, float g, int column, float e) noexcept
{
    // At column 10 both columns are the same one and e has no effect. Rows have no such guard: row
    // + 1 is read, so row must be 0..9.
    const int next = std::min(column + 1, 10);
    return (1.0f - g) * ((1.0f - e) * table[row][column] + e * table[row][next]) +
           g * ((1.0f - e) * table[row + 1][column] + e * table[row + 1][next]);
}

}  // namespace

// Does no clamping of its own: row must be 0..9 and column 0..10.
QB_REALTIME float SBDirectFilter::tunedFrequency(int row, float g, int column, float e) noexcept
{
    return tuned(kFrequencyTuning, row, g, column, e);
}

QB_REALTIME float SBDirectFilter::tunedDamping(int row, float g, int column, float e) noexcept
{
    return tuned(kDampingTuning, row, g, column, e);
}

// Everything that depends on the sample rate is worked out here once, so a later change of rate in
// the timing block does not reach these values.
SBDirectFilter::SBDirectFilter(const SBSystemInfo& timing)
    : m_timing(timing),
      m_twentyOverRate(20.0f / timing.sampleRate()),
      m_topCutoff(timing.sampleRate() * 0.47058824f),
      m_bottomCutoff(timing.sampleRate() * 4.0690105e-5f),
      m_angularFactor(6.28319f / timing.sampleRate()),
      m_framesPerMillisecond(timing.sampleRate() * 0.001f),
      m_combLength(static_cast<std::uint32_t>(1600.0f * timing.sampleRateFactor()))
{
    // The damping filter of the comb loop: a bilinear one-pole at 6 kHz from a tangent-like series.
    const float z = 3.14159f * std::min(timing.sampleRate(), 6000.0f) / timing.sampleRate();
    // At 44100 Hz, z is about 0.427 and k about 0.472.
    const float k = z + 0.333333f * z * z * z + 1.333333f * z * z * z * z * z;
    m_combInverseKPlus1 = 1.0f / (k + 1.0f);
    m_combKMinus1 = k - 1.0f;
    m_combK = k;
    for (SBSampleBuffer& buffer : m_combBuffers) buffer.allocate(m_combLength);
    // If either buffer lacks its full size the length becomes 0, which limits the delay to 0 and
    // makes the comb pass its input through.
    if (m_combBuffers[0].size() != m_combLength || m_combBuffers[1].size() != m_combLength) m_combLength = 0;
}

// A knob value of 0 gives 20 Hz, 0.5 gives 0.55^3 x 20000 = 3327.5 Hz and exactly 1 gives 20000
// Hz.
QB_REALTIME float SBDirectFilter::mappedCutoff(float cutoff) noexcept
{
    if (cutoff > 1.0f) return cutoff;
    const float base = 0.9f * cutoff + 0.1f;
    return base * base * base * 20000.0f;
}

QB_REALTIME float SBDirectFilter::scaledResonance(Kind kind, float resonance) const noexcept
{
    if (kind == Kind::HighPass) return resonance * 0.9f;
    if (kind == Kind::LowPass) return resonance * 0.75f;
    return resonance;
}

// Works from m_kind, m_cutoff and m_resonance, so these must be set first. The comb delay and
// feedback are computed for every kind, the rest only for the current one.
QB_REALTIME void SBDirectFilter::updateCoefficients() noexcept
{
    const float c = m_cutoff;
    const float rho = m_resonance;

    // Table position of the cutoff. Subtracting 0.5 before truncating keeps e between 0.5 and 1.5
    // from the second column on: 5000 Hz at 44100 Hz gives x = 2.27, i = 1, e = 1.27. Past the
    // table, e is 0 and column 10 is taken as it is.
    const float x = c * m_twentyOverRate;
    const int i = static_cast<int>(x - 0.5f);
    const float e = i < 10 ? x - static_cast<float>(i) : 0.0f;
    const int column = std::clamp(i, 0, 10);

    // Only the band-pass uses this clamped angle. The upper limit keeps it below half a turn, so
    // its sine stays positive.
    const float clamped = c > m_topCutoff ? m_topCutoff : std::max(c, m_bottomCutoff);
    const float w = clamped * m_angularFactor;
    const auto s = static_cast<float>(std::sin(static_cast<double>(w)));
    // The cosine of w, taken as a sine a quarter turn ahead.
    const auto co = static_cast<float>(std::sin(static_cast<double>(w + kQuarterTurn)));

    // Half a period of the cutoff; the buffer holds at most L - 1 frames of delay.
    float delay = 500.0f / c * m_framesPerMillisecond;
    const auto longest = static_cast<float>(m_combLength > 0 ? m_combLength - 1 : 0);
    // Written as a negated test so that a NaN also becomes 0. A cutoff of 1000 Hz at 44100 Hz
    // gives 22.05 frames.
    if (!(delay >= 0.0f)) delay = 0.0f;
    m_combDelay = std::min(delay, longest);

    // The test keeps a negative resonance out of pow(), which would give NaN for a fractional
    // exponent.
    const float l = rho > 0.0f ? std::pow(rho, 0.9f) : 0.0f;
    // Half a period of delay inverts a tone at the cutoff, and the negative sign turns it back, so
    // the loop reinforces that tone.
    m_combFeedback = -l;

    switch (m_kind) {
    case Kind::HighPass:
    case Kind::LowPass: {
        const bool high = m_kind == Kind::HighPass;
        const float limit = high ? 0.96f : 0.9f;
        // Row position of the resonance. The caps stop the blend short of row 10, where the
        // damping is 0 in all but the last column. A low-pass request of 0.5 is scaled to 0.375,
        // giving l = 0.414, r = 4.14, row 3 and g = 1.14.
        const float r = l > limit ? (high ? 9.6f : 9.0f) : 10.0f * l;
        const int row = std::clamp(static_cast<int>(r - 0.5f), 0, 9);
        const float g = r - static_cast<float>(row);
        (high ? m_highPassF : m_lowPassF) = tuned(kFrequencyTuning, row, g, column, e);
        (high ? m_highPassQ : m_lowPassQ) = tuned(kDampingTuning, row, g, column, e);
        break;
    }
    case Kind::BandPass: {
        // More resonance shrinks alpha, from s at l = 0 to 0.03 s at l = 1, which brings a2 closer
        // to -1 and lengthens the ringing. The signs of a1 and a2 are already turned, so
        // filterFrame() only adds.
        const float alpha = s * (1.0f - 0.97f * l);
        m_bandPassB0 = 0.5f * s / (1.0f + alpha);
        m_bandPassMinusB0 = -m_bandPassB0;
        m_bandPassA1 = 2.0f * co / (1.0f + alpha);
        m_bandPassA2 = (alpha - 1.0f) / (1.0f + alpha);
        break;
    }
    case Kind::Comb: break;
    case Kind::Ladder: {
        // The cutoff as a fraction of half the sample rate. m_ladderStage equals 2 x m_ladderPole
        // - 1, which gives each stage a gain of 1 for a constant input.
        const float a = 2.0f * c / m_timing.sampleRate();
        m_ladderPole = a * (1.8f - 0.8f * a);
        m_ladderStage = 2.0f * a * (1.8f - 0.8f * a) - 1.0f;
        // 8.317493 is 6 x 1.386249, so the quotient below is (12 + 6t + t^2) / (12 - 6t + t^2).
        // The feedback falls from about 3.97 rho at very low cutoffs to rho when the pole value
        // reaches 1.
        const float t = 1.386249f * (1.0f - m_ladderPole);
        const float t2 = 12.0f + t * t;
        // A rational stand-in for rho e^t.
        m_ladderFeedback = rho * (t2 + 8.317493f * (1.0f - m_ladderPole)) / (t2 - 8.317493f * (1.0f - m_ladderPole));
        break;
    }
    }
}

QB_REALTIME void SBDirectFilter::clearState() noexcept
{
    // The comb's write position is kept, since reads are taken relative to it.
    m_channels = {};
    for (SBSampleBuffer& buffer : m_combBuffers) buffer.clear();
}

QB_REALTIME void SBDirectFilter::setup(Kind kind, float cutoff, float resonance) noexcept
{
    m_kind = kind;
    m_cutoff = mappedCutoff(cutoff);
    m_resonance = scaledResonance(kind, resonance);
    updateCoefficients();
    // With zero steps and the fresh coefficients loaded below, the next block runs at the target
    // from its first frame.
    m_stepA = m_stepB = 0.0f;
    if (kind == Kind::HighPass) {
        m_glideA = m_highPassF;
        m_glideB = m_highPassQ;
    } else if (kind == Kind::LowPass) {
        m_glideA = m_lowPassF;
        m_glideB = m_lowPassQ;
    } else if (kind == Kind::Comb) {
        m_glideA = m_combDelay;
    }
    clearState();
}

QB_REALTIME void SBDirectFilter::glideTo(Kind kind, std::uint32_t frames, float cutoff, float resonance) noexcept
{
    m_lastRequest = cutoff;
    const float mapped = mappedCutoff(cutoff);
    const float scaled = scaledResonance(kind, resonance);
    // The glide restarts from the stored coefficients, not from where the last block's additions
    // ended, so rounding and values left in the shared pair by another kind do not carry over.
    // This must happen before updateCoefficients() overwrites them.
    m_stepA = m_stepB = 0.0f;
    if (kind == Kind::Comb) {
        m_glideA = m_combDelay;
    } else if (kind == Kind::LowPass) {
        m_glideA = m_lowPassF;
        m_glideB = m_lowPassQ;
    } else if (kind == Kind::HighPass) {
        m_glideA = m_highPassF;
        m_glideB = m_highPassQ;
    }
    // The kind is taken even when the targets hold, so a switch of kind always sounds.
    m_kind = kind;
    if (mapped == m_cutoff && scaled == m_resonance) return;
    m_cutoff = mapped;
    m_resonance = scaled;
    updateCoefficients();
    // At least one frame is assumed, so an empty block does not divide by zero. Going from 0.2 to
    // 0.3 over 4 frames gives a step of 0.025.
    const auto perFrame = static_cast<float>(1.0 / static_cast<double>(std::max(frames, 1u)));
    if (kind == Kind::HighPass) {
        m_stepA = (m_highPassF - m_glideA) * perFrame;
        m_stepB = (m_highPassQ - m_glideB) * perFrame;
    } else if (kind == Kind::LowPass) {
        m_stepA = (m_lowPassF - m_glideA) * perFrame;
        m_stepB = (m_lowPassQ - m_glideB) * perFrame;
    } else if (kind == Kind::Comb) {
        m_stepA = (m_combDelay - m_glideA) * perFrame;
    }
}

template <SBDirectFilter::Kind K>
QB_REALTIME float SBDirectFilter::filterFrame(Channel& ch, float x, float a, float b, SBSampleBuffer& buffer) noexcept
{
    if constexpr (K == Kind::HighPass) {
        // The band takes the high output of the previous frame, the low takes the band just
        // updated, and the new high comes last; another order would change the response.
        ch.hpBand = ch.hpBand + a * ch.hpHigh;
        ch.hpLow = ch.hpLow + a * ch.hpBand;
        ch.hpHigh = x - (b * ch.hpBand + ch.hpLow);
        return ch.hpHigh;
    } else if constexpr (K == Kind::LowPass) {
        ch.lpBand1 = ch.lpBand1 + a * ch.lpHigh1;
        ch.lpLow1 = ch.lpLow1 + a * ch.lpBand1;
        ch.lpHigh1 = x - (b * ch.lpBand1 + ch.lpLow1);
        // The second section filters the low output of the first with the same f and q.
        ch.lpBand2 = ch.lpBand2 + a * ch.lpHigh2;
        ch.lpLow2 = ch.lpLow2 + a * ch.lpBand2;
        ch.lpHigh2 = ch.lpLow1 - (b * ch.lpBand2 + ch.lpLow2);
        return ch.lpLow2;
    } else if constexpr (K == Kind::BandPass) {
        const float y = m_bandPassB0 * x + m_bandPassMinusB0 * ch.bpX1 + m_bandPassA1 * ch.bpY1 + m_bandPassA2 * ch.bpY2;
        ch.bpX1 = x;
        ch.bpY2 = ch.bpY1;
        ch.bpY1 = y;
        return y;
    } else if constexpr (K == Kind::Comb) {
        if (m_combLength == 0) return x;
        const float u = x + m_combFeedback * ch.combY;
        // An input of 1 becomes 0.75; the curve peaks at 1 for an input of 2 and falls beyond it.
        const float v = u * (1.0f - std::fabs(u) / 4.0f);  // soft saturation
        float* samples = buffer.data();
        // Written before the read, so a delay of 0 returns the current sample.
        samples[m_writePosition] = v;
        // The fraction is dropped and one wrap is enough, as long as the delay stays within 0..L -
        // 1. Position 10 with a delay of 22.05 gives -12, which is 1588 for L = 1600.
        auto read = static_cast<std::int32_t>(static_cast<float>(m_writePosition) - a);
        if (read < 0) read += static_cast<std::int32_t>(m_combLength);
        const float s = samples[read];
        // One-pole low-pass with a gain of 1 for a constant input. Its output is both the result
        // and what the next frame feeds back.
        const float m = (s - m_combKMinus1 * ch.combM) * m_combInverseKPlus1;
        const float y = m_combK * (m + ch.combM);
        ch.combM = m;
        ch.combY = y;
        return y;
    } else {
        // Feedback uses the last frame's output, so no equation has to be solved within the frame.
        const float input = x - m_ladderFeedback * ch.y4;
        const float p = m_ladderPole, k = m_ladderStage;
        ch.y1 = p * (input + ch.previousX) - k * ch.y1;
        ch.y2 = p * (ch.y1 + ch.previousY1) - k * ch.y2;
        ch.y3 = p * (ch.y2 + ch.previousY2) - k * ch.y3;
        ch.y4 = p * (ch.y3 + ch.previousY3) - k * ch.y4;
        // An output of 1 becomes 0.833. The clipped value is also what the feedback and the fourth
        // stage remember.
        ch.y4 = ch.y4 - ch.y4 * ch.y4 * ch.y4 / 6.0f;  // cubic soft clip
        // Stored only after all four stages have used the previous frame's values.
        ch.previousX = input;
        ch.previousY1 = ch.y1;
        ch.previousY2 = ch.y2;
        ch.previousY3 = ch.y3;
        return ch.y4;
    }
}

template <SBDirectFilter::Kind K>
QB_REALTIME void SBDirectFilter::run(float* left, float* right, std::uint32_t frames) noexcept
{
    // The states and glides in locals: no store into the samples can change them, so they stay
    // in registers across the block.
    std::array<Channel, 2> channels = m_channels;
    float a = m_glideA, b = m_glideB;
    const float stepA = m_stepA, stepB = m_stepB;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The glide steps come first, so the targets are reached on the block's last frame.
        a += stepA;
        b += stepB;
        left[i] = silenced(filterFrame<K>(channels[0], left[i], a, b, m_combBuffers[0]));
        // In mono the second channel's state is left as it was.
        if (right) right[i] = silenced(filterFrame<K>(channels[1], right[i], a, b, m_combBuffers[1]));
        // Both channels share one write position, so it moves once per frame, after both have used
        // it.
        if constexpr (K == Kind::Comb)
            if (m_combLength != 0 && ++m_writePosition >= m_combLength) m_writePosition = 0;
    }
    for (Channel& channel : channels) silenceTinyValues(channel);
    m_channels = channels;
    // The steps stay set, so another block without a new glideTo() would move on past the targets.
    m_glideA = a;
    m_glideB = b;
}

QB_REALTIME void SBDirectFilter::processStereo(float* left, float* right, std::uint32_t frames) noexcept
{
    // The kind is chosen once per block, so the frame loop has no branch on it.
    switch (m_kind) {
    case Kind::HighPass: run<Kind::HighPass>(left, right, frames); break;
    case Kind::BandPass: run<Kind::BandPass>(left, right, frames); break;
    case Kind::LowPass: run<Kind::LowPass>(left, right, frames); break;
    case Kind::Comb: run<Kind::Comb>(left, right, frames); break;
    case Kind::Ladder: run<Kind::Ladder>(left, right, frames); break;
    }
}

QB_REALTIME void SBDirectFilter::processMono(float* samples, std::uint32_t frames) noexcept
{
    processStereo(samples, nullptr, frames);
}

QB_REALTIME void SBDirectFilter::glideAndProcess(float* left, float* right, std::uint32_t frames, Kind kind, float cutoff,
                                     float resonance) noexcept
{
    glideTo(kind, frames, cutoff, resonance);
    processStereo(left, right, frames);
}
