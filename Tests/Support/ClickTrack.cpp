/*
 * Renders clicks at given beat times, finds the onsets in a signal and measures how far two lists
 * of onsets lie apart. The times passed between these steps are in seconds, so the sample rate
 * given to `onsets` must be that of the signal.
 */
#include "Support/ClickTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qbtest {

std::vector<float> ClickTrack::render(const std::vector<double>& beats, std::size_t frames, float amplitude,
                                      double sampleRateHz)
{
    std::vector<float> samples(frames, 0.0f);
    for (const double beat : beats) {
        // Rounding up picks the first frame at or after the beat, and a beat slightly before zero
        // starts partway through its click. The end is capped at the buffer, which cuts off a late
        // click.
        const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(beat * sampleRateHz)));
        const auto last = std::min(frames, static_cast<std::size_t>((beat + kClickSeconds) * sampleRateHz));
        for (std::size_t i = first; i < last; ++i) {
            const double since = static_cast<double>(i) / sampleRateHz - beat;
            const double decay = 1.0 - since / kClickSeconds;   // full level at the onset, none at the end
            // The quarter-turn phase makes the sine start at its peak, so the click opens at full
            // amplitude with a sharp edge. Samples are assigned, not summed, so where clicks
            // overlap the later beat in the list wins.
            samples[i] = static_cast<float>(amplitude * decay * std::sin(2.0 * std::numbers::pi * kClickHz * since +
                                                                         std::numbers::pi / 2.0));
        }
    }
    return samples;
}

std::vector<double> ClickTrack::onsets(const std::vector<float>& samples, float threshold, double quietSeconds,
                                       double sampleRateHz)
{
    const auto quietFrames = static_cast<std::size_t>(quietSeconds * sampleRateHz);
    std::vector<double> found;
    std::size_t quiet = quietFrames;   // the signal's start counts as after silence
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float level = std::fabs(samples[i]);
        if (level < threshold) {
            ++quiet;
            continue;
        }
        // Only a loud sample after a long enough quiet run is an onset, so the zero crossings
        // within a click do not count as new ones.
        if (quiet >= quietFrames) {
            const float before = i > 0 ? std::fabs(samples[i - 1]) : 0.0f;
            // Places the crossing between the two frames by linear interpolation: with threshold
            // 0.5, levels 0.2 and 0.8 give 0.5, so at frame 100 the onset is at 99.5. An onset at
            // frame 0 can come out up to one frame below zero.
            const double fraction = level > before ? double(threshold - before) / double(level - before) : 0.0;
            found.push_back((static_cast<double>(i) - 1.0 + std::clamp(fraction, 0.0, 1.0)) / sampleRateHz);
        }
        quiet = 0;
    }
    return found;
}

double ClickTrack::largestDistance(const std::vector<double>& leader, const std::vector<double>& follower, double from,
                                   double to)
{
    double largest = 0.0;
    for (const double onset : leader) {
        // The window includes `from`, excludes `to` and limits the leader only; a follower onset
        // outside it can still be the nearest. With no leader onset inside, the result is 0.
        if (onset < from || onset >= to) continue;
        if (follower.empty()) return std::numeric_limits<double>::infinity();
        // The follower must be in ascending order, so the nearest onset is one of the two around
        // the search point. For 1.00 against 0.98 and 1.05, the distances 0.05 and 0.02 give 0.02.
        const auto after = std::lower_bound(follower.begin(), follower.end(), onset);
        double nearest = std::numeric_limits<double>::infinity();
        if (after != follower.end()) nearest = *after - onset;
        if (after != follower.begin()) nearest = std::min(nearest, onset - *std::prev(after));
        largest = std::max(largest, nearest);
    }
    return largest;
}

}  // namespace qbtest
