#pragma once

#include <cstddef>
#include <vector>

namespace qbtest {

/// Rendered audio cut into short windows: each window's level, which of a set of tones
/// sound in it, and the stretches in which several of them sound together. Stateless; any
/// thread.
class ToneWindows {
public:
    static constexpr double kSampleRateHz = 44100.0;

    /// A run of whole windows, in seconds.
    struct Stretch {
        double start;
        double end;
        double length() const noexcept { return end - start; }
    };

    /// The amplitude of the tone at `hz` in samples[from, from + count), Hann-weighted.
    static double amplitude(const std::vector<float>& samples, double hz, std::size_t from, std::size_t count,
                            double sampleRateHz = kSampleRateHz);
    /// The RMS level in dBFS of each whole window of `windowFrames` frames (−inf when silent).
    static std::vector<double> levelsDb(const std::vector<float>& samples, std::size_t windowFrames);
    /// For each whole window, the indexes of the `tones` (Hz) that sound in it: whose amplitude
    /// exceeds `thresholdDb` dBFS there and in a run of at least `minimumWindows` windows, so
    /// that the spread of a sudden start, end or jump into the other tones' measures, which
    /// stays inside the one or two windows around it, does not count. Windows should hold
    /// whole periods of every tone.
    static std::vector<std::vector<std::size_t>> tonesPresent(const std::vector<float>& samples,
                                                              const std::vector<double>& tones,
                                                              std::size_t windowFrames, double thresholdDb,
                                                              std::size_t minimumWindows = 3,
                                                              double sampleRateHz = kSampleRateHz);
    /// The runs of windows in which at least two tones sound.
    static std::vector<Stretch> overlaps(const std::vector<std::vector<std::size_t>>& present, std::size_t windowFrames,
                                         double sampleRateHz = kSampleRateHz);
    /// The first and the last window in which tone `tone` sounds, as a stretch; none: {−1, −1}.
    static Stretch span(const std::vector<std::vector<std::size_t>>& present, std::size_t tone, std::size_t windowFrames,
                        double sampleRateHz = kSampleRateHz);
};

}  // namespace qbtest
