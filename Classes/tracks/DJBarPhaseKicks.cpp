#include "Classes/tracks/DJBarPhaseKicks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Below the snare's body and the chords' roots: the kick's falling pitch and the bass.
constexpr double kLowBandTo = 110.0;
// Slices of about 10 ms, finer than an attack.
constexpr double kSliceSeconds = 0.01;
// A beat's attack is the largest rise within this reach of it: beats are placed to a hop.
constexpr double kReachSeconds = 0.025;

}  // namespace

DJBarPhaseKicks::DJBarPhaseKicks(const float* audio, std::size_t length, double rate)
{
    const auto sliceFrames = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kSliceSeconds * rate)));
    _slicesPerSecond = rate / static_cast<double>(sliceFrames);
    // Two one-pole low-passes in a row.
    const double coefficient = 1.0 - std::exp(-2.0 * std::numbers::pi * kLowBandTo / rate);
    double first = 0.0, second = 0.0, energy = 0.0, previous = 0.0;
    _attacks.reserve(length / sliceFrames + 1);
    for (std::size_t n = 0; n < length; ++n) {
        const double sample = std::isfinite(audio[n]) ? audio[n] : 0.0;
        first += coefficient * (sample - first);
        second += coefficient * (first - second);
        energy += second * second;
        if ((n + 1) % sliceFrames == 0) {
            const double level = std::sqrt(energy / static_cast<double>(sliceFrames));
            _attacks.push_back(std::max(0.0, level - previous));
            previous = level;
            energy = 0.0;
        }
    }
}

std::vector<double> DJBarPhaseKicks::meanAttackPerPhase(const std::vector<double>& beatSeconds, int beatsPerBar) const
{
    std::vector<double> sums(static_cast<std::size_t>(std::max(1, beatsPerBar)), 0.0);
    std::vector<int> counts(sums.size(), 0);
    const auto reach = static_cast<std::ptrdiff_t>(std::ceil(kReachSeconds * _slicesPerSecond));
    for (std::size_t beat = 0; beat < beatSeconds.size(); ++beat) {
        const auto slice = static_cast<std::ptrdiff_t>(beatSeconds[beat] * _slicesPerSecond);
        double attack = 0.0;
        for (std::ptrdiff_t s = slice - reach; s <= slice + reach; ++s)
            if (s >= 0 && s < static_cast<std::ptrdiff_t>(_attacks.size()))
                attack = std::max(attack, _attacks[static_cast<std::size_t>(s)]);
        const std::size_t phase = beat % sums.size();
        sums[phase] += attack;
        ++counts[phase];
    }
    for (std::size_t phase = 0; phase < sums.size(); ++phase)
        sums[phase] = counts[phase] > 0 ? sums[phase] / counts[phase] : 0.0;
    return sums;
}
