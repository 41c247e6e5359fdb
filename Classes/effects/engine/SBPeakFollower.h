#pragma once
#include <cmath>

/// A peak follower that engine effects run on their own output to keep it within bounds: the
/// level moves toward |x| by one coefficient when rising and another when falling.
/// Embedded by its effect; thread of the owning host.
struct SBPeakFollower {
    /// Both coefficients 0.01^(rate / sampleRate): a fall to 1 % in sampleRate / rate frames.
    /// The level stays.
    void setRate(double rate, double sampleRate) noexcept { attack = release = std::pow(0.01, rate / sampleRate); }

    /// Follows `x` for one frame and answers the new level.
    double follow(float x) noexcept
    {
        const double a = std::fabs(static_cast<double>(x));
        const double c = a > level ? attack : release;
        level = c * (level - a) + a;
        return level;
    }

    double level = 0.0;
    double attack = 0.0;
    double release = 0.0;
};
