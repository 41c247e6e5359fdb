#include "Support/ToneWindows.h"

#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>

namespace qbtest {

std::vector<double> ToneWindows::levelsDb(const std::vector<float>& samples, std::size_t windowFrames)
{
    std::vector<double> levels;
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
                                                                double sampleRateHz)
{
    const double threshold = std::pow(10.0, thresholdDb / 20.0);
    std::vector<std::vector<std::size_t>> present;
    for (std::size_t from = 0; from + windowFrames <= samples.size(); from += windowFrames) {
        std::vector<std::size_t>& sounding = present.emplace_back();
        for (std::size_t tone = 0; tone < tones.size(); ++tone)
            if (SignalProbe::toneAmplitude(samples, tones[tone], from, windowFrames, sampleRateHz) > threshold)
                sounding.push_back(tone);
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
    const auto last = std::find_if(present.rbegin(), present.rend(), sounds);
    return {double(first - present.begin()) * window, double(present.rend() - last) * window};
}

}  // namespace qbtest
