/*
 * A stereo reverb that replaces its input with the wet signal. Both sides feed on the same mono
 * sum, each through its own tank of eight parallel damped combs and four all-passes in series; the
 * right tank's longer lines make the sides differ. The tank outputs are then cross-mixed by the
 * width and sent through one filter a side. setParameter() sets coefficients and targets,
 * controlTick() derives the gains and the width ramp from them, and process() moves that ramp on
 * frame by frame.
 */
#include "Classes/effects/engine/SBReverb3.h"

#include "Classes/effects/engine/SBFloat4.h"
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
    // Set before reset(), whose clearFilters() keeps only this one entry of the filter state.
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
    // Keeps the feedback between 0.7 and 0.98 for 0..1, below the 1.0 at which a comb no longer
    // decays; 0.5 gives 0.84.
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
        // The fourth power leaves fine control near zero: 0.5 becomes 0.0625. A result above 1
        // keeps the old coefficient.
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

// Unlike reset(), this keeps the line indexes and the comb stores. The indexes may stand anywhere,
// since an empty ring reads the same from every position.
QB_REALTIME std::int32_t SBReverb3::start()
{
    clearFilters();
    for (Tank& tank : m_tanks) {
        for (Line& comb : tank.combs) comb.samples.clear();
        for (Line& allPass : tank.allPasses) allPass.samples.clear();
    }
    return 1;
}

QB_REALTIME void SBReverb3::controlTick()
{
    // Width 1 puts the whole wet gain on a tank's own side; width 0 gives both sides half of each
    // tank, which is mono. process() recomputes both gains from the moving width.
    m_wet1 = m_wet * (m_widthTarget * 0.5f + 0.5f);
    m_wet2 = m_wet * (1.0f - m_widthTarget) * 0.5f;
    m_damp2 = 1.0f - m_damp1;
    // Per-frame step that covers the remaining distance in one control period. Nothing in
    // process() stops it at the target, so this has to be called again when the period ends.
    m_widthStep = (m_widthTarget - m_width) * m_timing.controlPeriodReciprocal();
    if (m_widthStep > -1e-7f && m_widthStep < 1e-8f) {
        m_widthStep = 0.0f;
        m_width = m_widthTarget;
    }
}

void SBReverb3::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    // Index 3 is tested first because it also satisfies the second test. 0.5 prints as 50.00, and
    // from index 5 on the buffer stays untouched.
    if (index == 3) std::snprintf(buffer, size, "%s", value > 0.5f ? "On" : "Off");
    else if (index <= 4) std::snprintf(buffer, size, "%3.2f", static_cast<double>(value) * 100.0);
}

namespace {

// The first position a line reads next (after `index`, wrapping) and how many frames run from
// it before the line's end, at most `limit`.
struct Span {
    std::uint32_t start;
    std::uint32_t frames;
};
QB_REALTIME inline Span spanAfter(std::uint32_t index, std::uint32_t size, std::uint32_t limit) noexcept
{
    // Size 1116 and index 1100 with a limit of 256 give start 1101 and 15 frames; from index 1115
    // the start wraps to 0.
    const std::uint32_t start = index + 1 >= size ? 0 : index + 1;
    return {start, std::min(limit, size - start)};
}

}  // namespace

void SBReverb3::runTank(Tank& tank, const float* x, float* out, std::uint32_t frames, float feedback, float damp1,
                        float damp2) noexcept
{
    // Line by line over the whole piece: a comb's input never depends on the tank, and each
    // all-pass only on the one before it, so this is the frame-by-frame loop reordered; the
    // combs still add into each frame in their order. Each line reads and writes one position a
    // frame, a whole line's length behind, so a run up to a line's end is contiguous.
    std::fill_n(out, frames, 0.0f);
    static_assert(kCombCount % 4 == 0);
    // Four combs at once, their dampers four lanes an instruction.
    for (std::size_t first = 0; first < kCombCount; first += 4) {
        Line* const combs = &tank.combs[first];
        SBFloat4 store = {combs[0].store, combs[1].store, combs[2].store, combs[3].store};
        for (std::uint32_t done = 0; done < frames;) {
            std::uint32_t n = frames - done;
            std::array<Span, 4> spans{};
            for (std::size_t c = 0; c < 4; ++c) {
                spans[c] = spanAfter(combs[c].index, combs[c].samples.size(), n);
                // The shortest run of the four decides, so no comb wraps inside the loop below.
                // Narrowing n does not move the starts already taken.
                n = std::min(n, spans[c].frames);
            }
            float* const p0 = combs[0].samples.data() + spans[0].start;
            float* const p1 = combs[1].samples.data() + spans[1].start;
            float* const p2 = combs[2].samples.data() + spans[2].start;
            float* const p3 = combs[3].samples.data() + spans[3].start;
            const float* const in = x + done;
            float* const sum = out + done;
            for (std::uint32_t j = 0; j < n; ++j) {
                const SBFloat4 y = {p0[j], p1[j], p2[j], p3[j]};
                // A one-pole low-pass on the delayed samples, so highs fade faster than lows with
                // every pass. Frozen, damp2 and feedback are 1 and damp1 is 0, and the line goes
                // round undamped.
                store = damp2 * y + damp1 * store;
                const SBFloat4 w = in[j] + feedback * store;
                p0[j] = w[0];
                p1[j] = w[1];
                p2[j] = w[2];
                p3[j] = w[3];
                sum[j] = (((sum[j] + y[0]) + y[1]) + y[2]) + y[3];
            }
            // The last position handled, which is what spanAfter() counts on from.
            for (std::size_t c = 0; c < 4; ++c) combs[c].index = spans[c].start + n - 1;
            done += n;
        }
        for (std::size_t c = 0; c < 4; ++c) combs[c].store = store[c];
    }
    for (Line& allPass : tank.allPasses) {
        for (std::uint32_t done = 0; done < frames;) {
            const Span span = spanAfter(allPass.index, allPass.samples.size(), frames - done);
            float* const s = allPass.samples.data() + span.start;
            float* const o = out + done;
            std::uint32_t j = 0;
            for (; j + 4 <= span.frames; j += 4) {
                // Both values are loaded before either store, as each result needs both. With b =
                // 0.4 and u = 1 the line takes 1.2 and the output is -0.6.
                const SBFloat4 b = sbLoad4(s + j);
                const SBFloat4 u = sbLoad4(o + j);
                sbStore4(s + j, 0.5f * b + u);
                sbStore4(o + j, b - u);
            }
            for (; j < span.frames; ++j) {
                const float b = s[j];
                s[j] = 0.5f * b + o[j];
                o[j] = b - o[j];
            }
            allPass.index = span.start + span.frames - 1;
            done += span.frames;
        }
    }
}

float SBReverb3::runFilter(SBSvfState& filter, float u) noexcept
{
    auto& st = filter.m_state;
    const double f = st[kFilterCoefficient];
    // The order matters: the band takes this frame's high and the low takes this frame's band. The
    // tiny offsets keep the state away from slow denormal numbers, and the returned high part
    // drops the slow content.
    st[kFilterHigh] = static_cast<double>(u) - filter.m_damping * st[kFilterBand] - st[kFilterLow] + 1e-10;
    st[kFilterBand] = st[kFilterBand] + (f * st[kFilterHigh] + 1e-10);
    st[kFilterLow] = st[kFilterLow] + (f * st[kFilterBand] - 1e-10);
    return static_cast<float>(st[kFilterHigh]);
}

QB_REALTIME void SBReverb3::process(float* left, float* right, std::uint32_t frames)
{
    const bool freeze = m_freeze > 0.5f;
    // Freezing closes the input and lets the combs circulate without loss. The members are left
    // alone, so the earlier sound settings return when it ends.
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
        // The whole piece is summed before the loop below overwrites l and r.
        for (std::uint32_t n = 0; n < count; ++n) input[n] = gain * (l[n] + r[n]) + 1e-10f;
        runTank(m_tanks[0], input.data(), tankLeft.data(), count, feedback, damp1, damp2);
        runTank(m_tanks[1], input.data(), tankRight.data(), count, feedback, damp1, damp2);
        // In locals: the compiler cannot tell the output samples from these float members.
        float width = m_width, wet1 = m_wet1, wet2 = m_wet2;
        const float widthStep = m_widthStep, wet = m_wet;
        for (std::uint32_t n = 0; n < count; ++n) {
            width += widthStep;
            wet1 = wet * (width * 0.5f + 0.5f);
            wet2 = wet * (1.0f - width) * 0.5f;
            const float gL = tankLeft[n], gR = tankRight[n];
            l[n] = runFilter(m_filters[0], wet1 * gL + wet2 * gR);
            r[n] = runFilter(m_filters[1], wet1 * gR + wet2 * gL);
        }
        // Kept for the next piece and the next call, so the ramp goes on without a jump.
        m_width = width;
        m_wet1 = wet1;
        m_wet2 = wet2;
    }
}
