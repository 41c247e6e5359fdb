#pragma once
#include <cstddef>
#include <vector>

/// How hard the lowest octaves strike on each beat of a bar, on average over a track: the kick
/// drum marks the bar's first beat in most styles, even where a break's spectrum changes as
/// much into its second half-bar as into its first.
class DJBarPhaseKicks {
public:
    /// `audio`: the track's mono downmix at `rate` frames per second (a low rate suffices).
    DJBarPhaseKicks(const float* audio, std::size_t length, double rate);

    /// Per bar phase p (the beats p, p + beatsPerBar, ... of `beatSeconds`), the mean rise of
    /// the low band's level at those beats.
    std::vector<double> meanAttackPerPhase(const std::vector<double>& beatSeconds, int beatsPerBar) const;

private:
    std::vector<double> _attacks;  // per slice: how much the low band's level rose
    double _slicesPerSecond;
};
