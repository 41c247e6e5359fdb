/*
 * Generates test signals and measures rendered ones, with no state kept between calls. Frequency
 * content is measured by direct correlation at one chosen frequency rather than by a transform
 * over a whole spectrum, so the frequency need not fall on a bin. The notch search repeats the
 * single-frequency response over a grid, and its cost is the grid size times the response length.
 * Differences and peaks are taken in double, so float subtraction adds no rounding of its own.
 */
#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace qbtest {

std::vector<float> SignalProbe::sine(double frequencyHz, std::size_t frames, float amplitude, double sampleRateHz) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequencyHz * i / sampleRateHz));
    return samples;
}

std::vector<float> SignalProbe::noise(std::size_t frames, std::uint32_t seed, float amplitude) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> samples(frames);
    for (float& sample : samples)
        sample = distribution(generator);
    return samples;
}

std::vector<float> SignalProbe::impulse(std::size_t frames, std::size_t at) {
    std::vector<float> samples(frames, 0.0f);
    // The checked access throws std::out_of_range when `at` is not below `frames`, so a misplaced
    // impulse cannot pass for silence.
    samples.at(at) = 1.0f;
    return samples;
}

double SignalProbe::toneAmplitude(const std::vector<float>& samples, double frequencyHz, std::size_t from,
                                  std::size_t count, double sampleRateHz) {
    double inPhase = 0.0;
    double quadrature = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        const double angle = 2.0 * std::numbers::pi * frequencyHz * i / sampleRateHz;
        inPhase += samples.at(i) * std::sin(angle);
        quadrature += samples.at(i) * std::cos(angle);
    }
    // A sine of amplitude A correlated with itself over N samples sums to A·N/2, hence the factor
    // 2/N. Combining both sums with hypot makes the result independent of the tone's phase. A
    // `count` of 0 divides zero by zero and gives NaN.
    return 2.0 * std::hypot(inPhase, quadrature) / static_cast<double>(count);
}

// Evaluates the Fourier sum of the response at one frequency. A response of a single 1 gives
// magnitude 1, so 0 dB, at every frequency.
double SignalProbe::responseDb(const std::vector<float>& response, double frequencyHz, double sampleRateHz) {
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRateHz;
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < response.size(); ++n)
        sum += static_cast<double>(response[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return toDb(std::abs(sum));
}

double SignalProbe::deepestNotchHz(const std::vector<float>& response, double lowHz, double highHz,
                                   double sampleRateHz) {
    double best = lowHz;
    double bestDb = responseDb(response, lowHz, sampleRateHz);
    // The step is a factor, so `lowHz` must be above zero: zero times 1.001 would never advance.
    // On equal magnitudes the lower frequency is kept.
    for (double f = lowHz; f <= highHz; f *= 1.001) {
        const double db = responseDb(response, f, sampleRateHz);
        if (db < bestDb) {
            bestDb = db;
            best = f;
        }
    }
    return best;
}

double SignalProbe::largestStep(const std::vector<float>& samples) {
    double largest = 0.0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(samples[i]) - samples[i - 1]));
    return largest;
}

std::vector<float> SignalProbe::indexRamp(std::size_t from, std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(from + i);
    return samples;
}

// The first sample sets the expected start, so a run may begin at any index, and 0 or 1 samples
// always pass. For 5, 6, 8 the check fails at i = 2, where 7 is expected.
bool SignalProbe::isIndexRun(const float* samples, std::size_t count) {
    for (std::size_t i = 1; i < count; ++i)
        if (samples[i] != samples[0] + static_cast<float>(i)) return false;
    return true;
}

double SignalProbe::largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double largest = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(a[i]) - b[i]));
    return largest;
}

double SignalProbe::peak(const std::vector<float>& samples) {
    double largest = 0.0;
    for (float sample : samples)
        largest = std::max(largest, std::fabs(static_cast<double>(sample)));
    return largest;
}

bool SignalProbe::allFinite(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](float sample) { return std::isfinite(sample); });
}

double SignalProbe::zeroCrossingFrequency(const std::vector<float>& samples, std::size_t from, std::size_t count,
                                          double sampleRateHz) {
    const std::size_t end = std::min(samples.size(), from + count);
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < end; ++i) {
        const double a = samples[i - 1];
        const double b = samples[i];
        // The test is strict on one side only, so a sample of exactly zero between a negative and
        // a positive one counts as one crossing, not two.
        if (a < 0.0 && b >= 0.0) {
            // Places the crossing on the straight line between the two samples: -0.25 at index 9
            // and 0.75 at index 10 give 9.25.
            const double at = double(i - 1) + (-a) / (b - a);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // N crossings enclose N - 1 periods: 11 crossings spread over 1,000 samples at 44,100 Hz give
    // 10 · 44,100 / 1,000 = 441 Hz.
    return double(crossings - 1) * sampleRateHz / (last - first);
}

// An exact zero is classified as FP_ZERO, so silence does not count as denormal.
bool SignalProbe::anyDenormal(const std::vector<float>& samples) {
    return std::any_of(samples.begin(), samples.end(),
                       [](float sample) { return std::fpclassify(sample) == FP_SUBNORMAL; });
}

// The factor 20 is for amplitudes, not powers: 0.5 gives about -6.02 dB. A ratio of 0 gives minus
// infinity.
double SignalProbe::toDb(double ratio) {
    return 20.0 * std::log10(ratio);
}

}  // namespace qbtest
