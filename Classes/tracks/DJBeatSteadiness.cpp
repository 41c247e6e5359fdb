#include "Classes/tracks/DJBeatSteadiness.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The grid is compared with the grids shifted by each eighth of its period.
constexpr int kShifts = 8;
// A beat stands out of the detection function from this contrast on: generated random hits
// and pads score 1.0 to 1.17, steady generated styles 1.55 and more, real music whose tempo
// two other trackers agree on 1.27 and more.
constexpr double kLeastDetectionContrast = 1.22;
// Or of the level's rises from this one on: clean hits over near silence, whose detection
// function smears each kick's falling pitch over the eighths after it (random hits score up
// to 2.4 here, real mixes too little to tell).
constexpr double kLeastRiseContrast = 3.0;
// A beat whose tracked intervals scatter by more than this share of their median between the
// quartiles sways (steady generated tracks scatter by a detection step, 0.04 at most, real
// music the others agree on 0.055 at most) unless the grid stands out clearly: a real track
// whose tracker changes level for long stretches scatters too.
constexpr double kMostScatter = 0.1;
constexpr double kClearDetectionContrast = 1.6;
// Fewer tracked beats tell nothing of their scatter.
constexpr std::size_t kLeastTrackedBeats = 8;

double finiteOrZero(double value)
{
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

}  // namespace

DJBeatSteadiness::DJBeatSteadiness(const std::vector<double>& detectionValues, const std::vector<float>& hopLevels,
                                   std::uint32_t hopFrames)
    : _hopFrames(hopFrames)
{
    _detection.reserve(detectionValues.size());
    for (double value : detectionValues)
        _detection.push_back(finiteOrZero(value));
    _rises.reserve(hopLevels.size());
    double previous = 0.0;
    for (float level : hopLevels) {
        const double value = finiteOrZero(level);
        _rises.push_back(std::max(0.0, value - previous));
        previous = value;
    }
}

double DJBeatSteadiness::contrastOf(const std::vector<double>& values, double period, double phase) const
{
    if (!(period > _hopFrames) || values.empty())
        return 0.0;
    // A beat's peak may lie a hop either side of its grid point.
    const auto near = [&](double frame) {
        const auto hop = static_cast<std::ptrdiff_t>(frame / _hopFrames);
        double value = 0.0;
        for (std::ptrdiff_t h = std::max<std::ptrdiff_t>(0, hop - 1); h <= hop + 1 && h < static_cast<std::ptrdiff_t>(values.size()); ++h)
            value = std::max(value, values[static_cast<std::size_t>(h)]);
        return value;
    };
    const double end = static_cast<double>(values.size()) * _hopFrames;
    double onGrid = 0.0;
    double offGrid = 0.0;
    for (int shift = 0; shift < kShifts; ++shift) {
        double sum = 0.0;
        int points = 0;
        for (double frame = std::fmod(std::fmod(phase + shift * period / kShifts, period) + period, period); frame < end;
             frame += period) {
            sum += near(frame);
            ++points;
        }
        const double mean = points > 0 ? sum / points : 0.0;
        (shift == 0 ? onGrid : offGrid) += mean;
    }
    offGrid /= kShifts - 1;
    if (offGrid > 0.0)
        return onGrid / offGrid;
    // Nothing at all off the grid: whatever is on it stands out without measure.
    return onGrid > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
}

double DJBeatSteadiness::detectionContrast(double period, double phase) const
{
    return contrastOf(_detection, period, phase);
}

double DJBeatSteadiness::riseContrast(double period, double phase) const
{
    return contrastOf(_rises, period, phase);
}

double DJBeatSteadiness::intervalScatter(const std::vector<double>& trackedBeats)
{
    std::vector<double> intervals;
    for (std::size_t i = 1; i < trackedBeats.size(); ++i)
        if (trackedBeats[i] > trackedBeats[i - 1])
            intervals.push_back(trackedBeats[i] - trackedBeats[i - 1]);
    if (intervals.size() + 1 < kLeastTrackedBeats)
        return 0.0;
    std::vector<double> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (double& interval : intervals) {
        while (interval > 1.5 * median)
            interval /= 2.0;
        while (interval < 0.75 * median)
            interval *= 2.0;
    }
    std::sort(intervals.begin(), intervals.end());
    return (intervals[intervals.size() * 3 / 4] - intervals[intervals.size() / 4]) / median;
}

bool DJBeatSteadiness::isSteady(double period, double phase, const std::vector<double>& trackedBeats) const
{
    const double detection = detectionContrast(period, phase);
    if (detection < kLeastDetectionContrast && riseContrast(period, phase) < kLeastRiseContrast)
        return false;
    return intervalScatter(trackedBeats) <= kMostScatter || detection >= kClearDetectionContrast;
}
