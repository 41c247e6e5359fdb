#pragma once
#include <cstdint>
#include <vector>

/// Whether a track has a steady beat under the straight grid the tempo analysis found. A grid
/// always exists: where nothing repeats (random hits, drumless pads, playing that sways) the
/// tracker still follows something. Two things tell: a steady beat stands out at the grid's
/// points, far more than at points shifted off them, in the onset-detection function (dense
/// mixes) or in the level's sharp rises (sparse, clean hits); and the tracker's beats follow
/// each other at one interval (or its double or half, where it changes level for a while),
/// where a swaying beat's intervals scatter. One analysis thread.
class DJBeatSteadiness {
public:
    /// `detectionValues`: one onset-detection value per hop of `hopFrames` frames;
    /// `hopLevels`: the signal's RMS level over the same hops.
    DJBeatSteadiness(const std::vector<double>& detectionValues, const std::vector<float>& hopLevels, std::uint32_t hopFrames);

    /// How much more the detection values carry at the points of the grid of `period` frames
    /// through `phase` than at the points shifted off them by eighths of a period, on average
    /// (1: no more; infinite where nothing lies off the grid).
    double detectionContrast(double period, double phase) const;
    /// The same for the rises of the level from one hop to the next.
    double riseContrast(double period, double phase) const;
    /// The spread between the quartiles of the intervals between `trackedBeats` (frames),
    /// each folded by octaves to within 3/4 and 3/2 of their median, as a share of the median.
    static double intervalScatter(const std::vector<double>& trackedBeats);
    /// The share of the track's sounding bars (four grid periods) where the grid's points carry
    /// less of the detection values than the points shifted off them by eighths.
    double unmarkedBarShare(double period, double phase) const;
    /// Whether the grid of `period` frames through `phase`, which a tracker following
    /// `trackedBeats` proposed, is a steady beat.
    bool isSteady(double period, double phase, const std::vector<double>& trackedBeats) const;

private:
    double peakNear(const std::vector<double>& values, double frame) const;
    double contrastOf(const std::vector<double>& values, double period, double phase) const;
    std::vector<double> _detection;
    std::vector<double> _rises;
    double _hopFrames;
};
