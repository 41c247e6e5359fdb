/*
 * Measures tones in rendered audio, window by window. tonesPresent() runs amplitude() for each
 * tone and window and lists the tones found per window; overlaps() and span() read those lists and
 * turn window indexes into seconds, so they need the same window length and sample rate.
 * levelsDb() stands apart and measures the energy of the whole signal.
 */
#include "Support/ToneWindows.h"

#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qbtest {

double ToneWindows::amplitude(const std::vector<float>& samples, double hz, std::size_t from, std::size_t count,
                              double sampleRateHz)
{
    // Hann-weighted: a tone whose level moves within the window spreads far less into the
    // measures of the others than with equal weights.
    double inPhase = 0.0;
    double quadrature = 0.0;
    double weights = 0.0;
    // The range must lie inside the samples, as nothing here checks it. The count must be at least
    // 2: the first weight is 0, so a single frame would leave a weight sum of 0 to divide by.
    for (std::size_t i = 0; i < count; ++i) {
        const double weight = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(count));
        const double angle = 2.0 * std::numbers::pi * hz * double(from + i) / sampleRateHz;
        inPhase += weight * samples[from + i] * std::sin(angle);
        quadrature += weight * samples[from + i] * std::cos(angle);
        weights += weight;
    }
    // A sine of amplitude A multiplied by a matching sine averages A/2, hence the factor 2, and
    // dividing by the weight sum takes out the gain of the window. Joining the sine and cosine
    // parts makes the result independent of the tone's phase.
    return 2.0 * std::hypot(inPhase, quadrature) / weights;
}

std::vector<double> ToneWindows::levelsDb(const std::vector<float>& samples, std::size_t windowFrames)
{
    std::vector<double> levels;
    // Only whole windows count: 1000 samples in windows of 300 give three levels, and the last 100
    // are left out. The window length must not be 0, or the loop would never advance.
    for (std::size_t from = 0; from + windowFrames <= samples.size(); from += windowFrames) {
        double energy = 0.0;
        for (std::size_t i = from; i < from + windowFrames; ++i) energy += double(samples[i]) * double(samples[i]);
        levels.push_back(SignalProbe::toDb(std::sqrt(energy / double(windowFrames))));
    }
    return levels;
}

std::vector<std::vector<std::size_t>> ToneWindows::tonesPresent(const std::vector<float>& samples,
                                                                const std::vector<double>& tones,
                                                                std::size_t windowFrames, double thresholdDb,
                                                                std::size_t minimumWindows, double sampleRateHz)
{
    // Decibels become a linear amplitude once, so that −40 dB is compared as 0.01.
    const double threshold = std::pow(10.0, thresholdDb / 20.0);
    const std::size_t windows = samples.size() / windowFrames;
    std::vector<std::vector<std::size_t>> present(windows);
    // With the tones in the outer loop, each window's list ends up in ascending tone order.
    for (std::size_t tone = 0; tone < tones.size(); ++tone) {
        const auto loud = [&](std::size_t window) {
            return amplitude(samples, tones[tone], window * windowFrames, windowFrames, sampleRateHz) > threshold;
        };
        // The header has no step because both branches move on, either by one quiet window or past
        // a whole loud run.
        for (std::size_t window = 0; window < windows;) {
            if (!loud(window)) {
                ++window;
                continue;
            }
            std::size_t end = window + 1;
            while (end < windows && loud(end)) ++end;
            // With a minimum of 3, a tone loud in windows 2, 3, 4 and 7 is noted in 2 to 4, where
            // the end is 5, and dropped from 7.
            if (end - window >= minimumWindows)
                for (std::size_t i = window; i < end; ++i) present[i].push_back(tone);
            window = end;
        }
    }
    return present;
}

std::vector<ToneWindows::Stretch> ToneWindows::overlaps(const std::vector<std::vector<std::size_t>>& present,
                                                        std::size_t windowFrames, double sampleRateHz)
{
    const double window = double(windowFrames) / sampleRateHz;
    std::vector<Stretch> stretches;
    bool inside = false;
    for (std::size_t i = 0; i < present.size(); ++i) {
        const bool together = present[i].size() >= 2;
        // A stretch opens at the first shared window and the next line extends it. With windows of
        // 0.1 s holding 1, 2, 2 and 1 tones, the result is one stretch from 0.1 to 0.3. A single
        // window with fewer than two tones splits a stretch.
        if (together && !inside) stretches.push_back({double(i) * window, double(i + 1) * window});
        if (together) stretches.back().end = double(i + 1) * window;
        inside = together;
    }
    return stretches;
}

ToneWindows::Stretch ToneWindows::span(const std::vector<std::vector<std::size_t>>& present, std::size_t tone,
                                       std::size_t windowFrames, double sampleRateHz)
{
    const double window = double(windowFrames) / sampleRateHz;
    const auto sounds = [tone](const std::vector<std::size_t>& sounding) {
        return std::find(sounding.begin(), sounding.end(), tone) != sounding.end();
    };
    const auto first = std::find_if(present.begin(), present.end(), sounds);
    if (first == present.end()) return {-1.0, -1.0};
    // This search cannot fail, since the first one found a window. The distance from a reverse
    // iterator to rend() is the index plus one, which is the window's end: a tone in windows 2 and
    // 5 spans 2 to 6 window lengths, whatever lies between.
    const auto last = std::find_if(present.rbegin(), present.rend(), sounds);
    return {double(first - present.begin()) * window, double(present.rend() - last) * window};
}

}  // namespace qbtest
