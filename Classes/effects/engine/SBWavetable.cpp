/*
 * Computes the waveform tables and their difference tables and hands out read-only views of them.
 * Most shapes are drawn by throughAnchors from a few listed points, while the sine comes from its
 * formula. build then derives the differences from the finished samples, so a reader can
 * interpolate as sample + fraction * difference with one index for both tables.
 */
#include "Classes/effects/engine/SBWavetable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Table = std::array<float, kWavetableLength + 1>;

// Position counts in samples from 0 to 1024. Positions must strictly increase along a list,
// because throughAnchors divides by their distances.
struct Anchor {
    double position;
    double value;
};

// A shape drawn through anchor samples with a monotone cubic (no overshoot between anchors);
// the last anchor must sit at 1024 with the first anchor's value, closing the cycle.
Table throughAnchors(const std::vector<Anchor>& anchors)
{
    const std::size_t n = anchors.size();
    std::vector<double> secant(n - 1), slope(n, 0.0);
    for (std::size_t k = 0; k + 1 < n; ++k)
        secant[k] = (anchors[k + 1].value - anchors[k].value) / (anchors[k + 1].position - anchors[k].position);
    // An inner anchor gets the harmonic mean of its neighbouring secants, so 1 and 3 give 1.5,
    // nearer the flatter one. Where the direction turns, the slope stays 0, which makes the anchor
    // the peak itself, as at 288 (0.92) in the fourth shape. The two end anchors also keep slope
    // 0.
    for (std::size_t k = 1; k + 1 < n; ++k)
        if (secant[k - 1] * secant[k] > 0.0) slope[k] = 2.0 / (1.0 / secant[k - 1] + 1.0 / secant[k]);
    Table table{};
    std::size_t k = 0;
    for (std::size_t i = 0; i <= kWavetableLength; ++i) {
        const double x = static_cast<double>(i);
        while (k + 2 < n && x >= anchors[k + 1].position) ++k;
        // k stops at the last segment, so entry 1024 is evaluated there at t = 1 and yields the
        // last anchor's value.
        const double h = anchors[k + 1].position - anchors[k].position;
        const double t = (x - anchors[k].position) / h;
        const double t2 = t * t, t3 = t2 * t;
        table[i] = static_cast<float>((2 * t3 - 3 * t2 + 1) * anchors[k].value + (t3 - 2 * t2 + t) * h * slope[k] +
                                      (-2 * t3 + 3 * t2) * anchors[k + 1].value + (t3 - t2) * h * slope[k + 1]);
    }
    return table;
}

Table sine()
{
    Table table{};
    for (std::size_t i = 0; i < kWavetableLength; ++i)
        table[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 1024.0));
    // Copied, because the sine of the rounded 2 pi is not exactly 0 and the cycle must close on
    // its first sample.
    table[kWavetableLength] = table[0];
    return table;
}

struct Wavetables {
    std::array<Table, kWavetableCount> samples;
    std::array<Table, kWavetableCount> differences;
};

Wavetables build()
{
    // A square's halves sag exponentially from ±0.998 to ±0.694.
    const double droop = std::log(0.997955 / 0.831604) / 256.0;
    // The order of this list is the waveform index callers pass. In the square, the anchor at 511
    // follows the droop to about 0.6935, and the drop to -0.998138 takes a single sample.
    Wavetables w;
    w.samples = {
        throughAnchors({{0, 0.981445}, {256, 0.43338}, {512, -0.055786}, {768, -0.46344}, {1023, -0.48764},
                        {1024, 0.981445}}),
        sine(),
        throughAnchors({{0, 0.997955}, {256, 0.831604}, {511, 0.997955 * std::exp(-droop * 511.0)},
                        {512, -0.998138}, {768, -0.831757}, {1023, -0.693634}, {1024, 0.997955}}),
        throughAnchors({{0, 0.003143}, {256, 0.853424}, {288, 0.92}, {512, -0.002197}, {768, -0.852539},
                        {800, -0.92}, {1023, -0.00238}, {1024, 0.003143}}),
        throughAnchors({{0, 0.127258}, {4, 0.96}, {256, 0.844788}, {508, 0.73}, {512, -0.067902}, {516, -0.96},
                        {768, -0.844971}, {1019, -0.72}, {1023, -0.181244}, {1024, 0.127258}}),
        throughAnchors({{0, 0.205627}, {64, 0.72}, {256, 0.59613}, {512, -0.073334}, {768, -0.624817},
                        {900, -0.66}, {1023, -0.282715}, {1024, 0.205627}}),
    };
    for (std::size_t t = 0; t < kWavetableCount; ++t) {
        // Reading i + 1 up to 1024 includes the step back to the start: for the falling ramp,
        // entry 1023 is 0.981445 + 0.48764 = 1.469085.
        for (std::size_t i = 0; i < kWavetableLength; ++i)
            w.differences[t][i] = w.samples[t][i + 1] - w.samples[t][i];
        w.differences[t][kWavetableLength] = w.differences[t][0];
    }
    return w;
}

// Built while the program loads, on the main thread, so that no render cycle builds them or
// waits for a first use to finish.
const Wavetables kWavetables = build();

}  // namespace

// The view points into the static table, so nothing is copied and it stays valid while the program
// runs. An index of 9 yields waveform 5.
QB_REALTIME std::span<const float, kWavetableLength + 1> wavetableSamples(std::size_t index) noexcept
{
    return kWavetables.samples[std::min(index, kWavetableCount - 1)];
}

QB_REALTIME std::span<const float, kWavetableLength + 1> wavetableDifferences(std::size_t index) noexcept
{
    return kWavetables.differences[std::min(index, kWavetableCount - 1)];
}
