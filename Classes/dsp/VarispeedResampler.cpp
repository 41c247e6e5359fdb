#include "Classes/dsp/VarispeedResampler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFixedOne = 4294967296.0;   // 2^32
// Zero crossings of the sinc on each side of the output position.
constexpr double kZeroCrossings = 16.0;
// The passband as a share of the lower Nyquist frequency: the rest is the transition band.
constexpr double kPassband = 0.92;
constexpr double kKaiserBeta = 8.0;
// Interpolated kernel phases between two input frames.
constexpr std::uint32_t kPhases = 128;
// Speed bands a semitone apart from 1 to 4; faster speeds keep the narrowest band's kernel.
constexpr std::uint32_t kBands = 25;
constexpr double kBandsPerOctave = 12.0;

double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

// The kernel of one band: kPhases + 1 rows of `width` taps, each row the windowed sinc for
// an output position that far past an input frame, normalised to unit gain at DC.
struct Band {
    std::uint32_t halfWidth = 0;   // taps before and after the position
    std::uint32_t width = 0;
    std::vector<float> taps;

    const float* row(std::uint32_t phase) const noexcept { return taps.data() + std::size_t(phase) * width; }
};

Band makeBand(double cutoff)
{
    Band band;
    // Even half-widths make every row a multiple of four taps.
    band.halfWidth = std::uint32_t(std::ceil(kZeroCrossings / cutoff / 2.0)) * 2;
    band.width = 2 * band.halfWidth;
    band.taps.resize(std::size_t(kPhases + 1) * band.width);
    const double span = double(band.halfWidth);
    const double windowNorm = besselI0(kKaiserBeta);
    for (std::uint32_t phase = 0; phase <= kPhases; ++phase) {
        const double fraction = double(phase) / kPhases;
        float* row = band.taps.data() + std::size_t(phase) * band.width;
        double sum = 0.0;
        for (std::uint32_t j = 0; j < band.width; ++j) {
            const double distance = double(j) - double(band.halfWidth - 1) - fraction;
            const double x = cutoff * distance;
            const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
            const double r = distance / span;
            const double window = r * r < 1.0 ? besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / windowNorm : 0.0;
            const double tap = cutoff * sinc * window;
            row[j] = float(tap);
            sum += tap;
        }
        for (std::uint32_t j = 0; j < band.width; ++j) row[j] = float(row[j] / sum);
    }
    return band;
}

using BandTable = std::array<Band, kBands>;

// The table, once a resampler has been made: its constructor builds it, off the render thread,
// and publishes it here for the render path, which only reads it.
std::atomic<const BandTable*> builtBands{nullptr};

const BandTable& bands()
{
    static const BandTable table = [] {
        BandTable made;
        for (std::uint32_t b = 0; b < kBands; ++b)
            made[b] = makeBand(kPassband / std::exp2(double(b) / kBandsPerOctave));
        return made;
    }();
    builtBands.store(&table, std::memory_order_release);
    return table;
}

// The table a resampler's constructor built. Render thread.
QB_REALTIME const BandTable& builtBandTable() noexcept { return *builtBands.load(std::memory_order_acquire); }

// The band whose cutoff lies at or below the lower Nyquist frequency for this step.
QB_REALTIME const Band& bandFor(std::uint64_t step) noexcept
{
    const BandTable& table = builtBandTable();
    const double speed = double(step) / kFixedOne;
    if (speed <= 1.0) return table[0];
    const double index = std::ceil(std::log2(speed) * kBandsPerOctave - 1e-9);
    return table[std::min<std::size_t>(std::size_t(index), kBands - 1)];
}

// One output sample: the rows of the two phases around `fraction`, blended, against the input.
QB_REALTIME float interpolate(const Band& band, const float* input, double fraction) noexcept
{
    const double scaled = fraction * kPhases;
    const auto phase = std::uint32_t(scaled);
    const auto blend = float(scaled - phase);
    const float* row0 = band.row(phase);
    const float* row1 = band.row(phase + 1);
#if defined(__SSE__)
    __m128 sum = _mm_setzero_ps();
    if (blend == 0.0f) {
        // Blending with weight 0 gives the first row's taps exactly.
        for (std::uint32_t j = 0; j < band.width; j += 4)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(row0 + j), _mm_loadu_ps(input + j)));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, sum);
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
    const __m128 weight = _mm_set1_ps(blend);
    for (std::uint32_t j = 0; j < band.width; j += 4) {
        const __m128 a = _mm_loadu_ps(row0 + j);
        const __m128 b = _mm_loadu_ps(row1 + j);
        const __m128 tap = _mm_add_ps(a, _mm_mul_ps(weight, _mm_sub_ps(b, a)));
        sum = _mm_add_ps(sum, _mm_mul_ps(tap, _mm_loadu_ps(input + j)));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, sum);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
    float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (std::uint32_t j = 0; j < band.width; j += 4)
        for (std::uint32_t k = 0; k < 4; ++k)
            lanes[k] += (row0[j + k] + blend * (row1[j + k] - row0[j + k])) * input[j + k];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#endif
}

// The widest kernel's taps before the position: the history every band can reach.
QB_REALTIME std::uint32_t historyFrames(const BandTable& table) noexcept { return table[kBands - 1].halfWidth - 1; }

}  // namespace

VarispeedResampler::VarispeedResampler(std::uint32_t maxInputFrames) : m_maxInputFrames(maxInputFrames)
{
    QB_ASSERT(bands()[kBands - 1].halfWidth <= kLookaheadFrames);   // the lookahead covers the widest kernel
    m_buffer.assign(std::size_t(historyFrames(bands())) + kLookaheadFrames + maxInputFrames + 4, 0.0f);
    reset();
}

QB_REALTIME void VarispeedResampler::reset() noexcept
{
    const std::uint32_t history = historyFrames(builtBandTable());
    std::fill_n(m_buffer.begin(), history, 0.0f);
    m_filled = history;
    m_position = std::uint64_t(history) << 32;
}

std::uint64_t VarispeedResampler::stepFor(double inputRate, double outputRate) noexcept
{
    if (!(inputRate > 0.0) || !(outputRate > 0.0)) return std::uint64_t(1) << 32;
    // Rounded up, so that a whole number of output steps never falls a frame short of the
    // input frames it stands for.
    return std::uint64_t(std::ceil(inputRate / outputRate * kFixedOne));
}

QB_REALTIME std::uint32_t VarispeedResampler::inputFramesNeeded(std::uint32_t outputFrames, double inputRate,
                                                    double outputRate) const noexcept
{
    if (outputFrames == 0) return 0;
    const std::uint64_t last = m_position + std::uint64_t(outputFrames - 1) * stepFor(inputRate, outputRate);
    const std::uint64_t needed = (last >> 32) + 1 + kLookaheadFrames;
    return needed > m_filled ? std::uint32_t(needed - m_filled) : 0;
}

QB_REALTIME std::uint32_t VarispeedResampler::outputFramesForInput(std::uint32_t inputFrames, double inputRate,
                                                       double outputRate) const noexcept
{
    // The last output's frame may stand at most this far into the buffer.
    const std::uint64_t reach = std::uint64_t(m_filled) + inputFrames;
    if (reach <= kLookaheadFrames) return 0;
    const std::uint64_t limit = ((reach - kLookaheadFrames) << 32) - 1;
    if (limit < m_position) return 0;
    const std::uint64_t outputs = (limit - m_position) / stepFor(inputRate, outputRate) + 1;
    return std::uint32_t(std::min<std::uint64_t>(outputs, UINT32_MAX));
}

QB_REALTIME void VarispeedResampler::process(const float* input, std::uint32_t inputFrames, float* output,
                                 std::uint32_t outputFrames, double inputRate, double outputRate) noexcept
{
    const std::uint32_t needed = inputFramesNeeded(outputFrames, inputRate, outputRate);
    const std::uint32_t room = std::uint32_t(m_buffer.size()) - m_filled;
    const std::uint32_t taken = std::min({inputFrames, needed, room});
    if (taken > 0) std::memcpy(m_buffer.data() + m_filled, input, taken * sizeof(float));
    const std::uint32_t padded = std::min(needed, room);
    if (padded > taken) std::fill_n(m_buffer.data() + m_filled + taken, padded - taken, 0.0f);
    m_filled += padded;

    const std::uint64_t step = stepFor(inputRate, outputRate);
    const Band& band = bandFor(step);
    const float* start = m_buffer.data() - (band.halfWidth - 1);
    for (std::uint32_t i = 0; i < outputFrames; ++i) {
        const std::uint64_t frame = m_position >> 32;
        const double fraction = double(m_position & 0xffffffffu) / kFixedOne;
        output[i] = interpolate(band, start + frame, fraction);
        m_position += step;
    }

    // Keep the history the widest kernel reaches behind the next position, and what lies ahead.
    const std::uint64_t next = m_position >> 32;
    const std::uint32_t history = historyFrames(builtBandTable());
    if (next > history) {
        const auto drop = std::uint32_t(std::min<std::uint64_t>(next - history, m_filled));
        std::memmove(m_buffer.data(), m_buffer.data() + drop, (m_filled - drop) * sizeof(float));
        m_filled -= drop;
        m_position -= std::uint64_t(drop) << 32;
    }
}
