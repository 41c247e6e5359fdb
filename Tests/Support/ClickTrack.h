#pragma once

#include <cstddef>
#include <vector>

namespace qbtest {

/// Click tracks whose beats are known, and the beats found again in rendered audio: each
/// click is a short burst of a high tone that starts at full level on its beat, so its onset
/// survives resampling and mixing to well within a millisecond. Stateless; any thread.
class ClickTrack {
public:
    static constexpr double kSampleRateHz = 44100.0;
    static constexpr double kClickHz = 2000.0;
    static constexpr double kClickSeconds = 0.005;

    /// `frames` frames with a click of `amplitude` at each of `beats` (seconds; between
    /// samples too), silence elsewhere.
    static std::vector<float> render(const std::vector<double>& beats, std::size_t frames, float amplitude = 0.5f,
                                     double sampleRateHz = kSampleRateHz);
    /// The seconds at which |x| rises through `threshold` after at least `quietSeconds` below
    /// it, interpolated between the two samples around the crossing.
    static std::vector<double> onsets(const std::vector<float>& samples, float threshold = 0.1f,
                                      double quietSeconds = 0.05, double sampleRateHz = kSampleRateHz);
    /// The largest distance from an onset of `leader` in [from, to) to the nearest onset of
    /// `follower`; infinity when `follower` has none, 0 when `leader` has none in the span.
    static double largestDistance(const std::vector<double>& leader, const std::vector<double>& follower, double from,
                                  double to);
};

}  // namespace qbtest
