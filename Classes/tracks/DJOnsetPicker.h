#pragma once
#include "Classes/tracks/DJBeatTrackingKit.h"

#include <cstdint>
#include <vector>

/// The onsets of a whole track from the detection-function values the beat kit computes, one
/// per hop: qm-dsp's peak picker chooses the peaks, the level of the hops after each gives its
/// strength (the energy the onset brings, for the caller to scale), onsets in silence are
/// dropped and one that follows the last kept onset more closely than a minimum gap is left
/// out. Stateless; any thread.
class DJOnsetPicker {
public:
    /// The shortest gap between two onsets.
    static constexpr double kMinimumGapSeconds = 0.05;
    /// Onsets where the audio stays below this level are none.
    static constexpr double kSilenceDecibels = -70.0;

    /// For hops of `step` frames at `sampleRate` Hz.
    DJOnsetPicker(std::uint32_t step, std::int32_t sampleRate);

    /// The onsets (frames from the track's start, strengths of 0 or more) of the track whose
    /// hop `n` has the detection value `detectionValues[n]` and the RMS level `hopLevels[n]`.
    std::vector<DJBeatTrackingKit::OnsetRecord> onsets(const std::vector<double>& detectionValues,
                                                       const std::vector<float>& hopLevels) const;

private:
    std::uint32_t _step;
    std::int64_t _minimumGap;  // frames
};
