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
// Nor where the tracker's beats scatter by a couple of detection steps and more while the grid
// fails to stand out of many of the bars that sound: a sway the tracker smoothed over (or
// followed at a wrong tempo) leaves the straight grid off the beats for bars at a time. Steady
// generated tracks whose grid stands out less than clearly scatter by 0.023 at most and leave a
// twentieth of their bars unmarked, real music two other trackers agree on 0.047 and an eighth
// (never both), generated rubato read at 7/8 or 5/8 of its tempo 0.048 to 0.059 and a seventh to
// nearly a third. A bar is four grid periods, measured every two; bars far quieter than most
// (breakdowns, silence) do not count.
constexpr double kSwayScatter = 0.045;
constexpr int kBarPeriods = 4;
constexpr int kBarStepPeriods = 2;
constexpr double kQuietBarShare = 0.25;
constexpr double kMostUnmarkedBars = 0.15;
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

double DJBeatSteadiness::peakNear(const std::vector<double>& values, double frame) const
{
    // A beat's peak may lie a hop either side of its grid point.
    const auto hop = static_cast<std::ptrdiff_t>(frame / _hopFrames);
    double value = 0.0;
    for (std::ptrdiff_t h = std::max<std::ptrdiff_t>(0, hop - 1); h <= hop + 1 && h < static_cast<std::ptrdiff_t>(values.size()); ++h)
        value = std::max(value, values[static_cast<std::size_t>(h)]);
    return value;
}

double DJBeatSteadiness::contrastOf(const std::vector<double>& values, double period, double phase) const
{
    if (!(period > _hopFrames) || values.empty())
        return 0.0;
    const auto near = [&](double frame) { return peakNear(values, frame); };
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

double DJBeatSteadiness::unmarkedBarShare(double period, double phase) const
{
    if (!(period > _hopFrames) || _detection.empty())
        return 0.0;
    const double end = static_cast<double>(_detection.size()) * _hopFrames;
    const double barFrames = kBarPeriods * period;
    struct Bar {
        double contrast;
        double sum;
    };
    std::vector<Bar> bars;
    for (double from = std::fmod(std::fmod(phase, period) + period, period); from + barFrames <= end;
         from += kBarStepPeriods * period) {
        double onGrid = 0.0;
        double offGrid = 0.0;
        for (int beat = 0; beat < kBarPeriods; ++beat)
            for (int shift = 0; shift < kShifts; ++shift)
                (shift == 0 ? onGrid : offGrid) += peakNear(_detection, from + (beat + static_cast<double>(shift) / kShifts) * period);
        offGrid /= kShifts - 1;
        // Nothing off the grid: the bar is marked whatever lies on it.
        const double contrast = offGrid > 0.0 ? onGrid / offGrid : std::numeric_limits<double>::infinity();
        bars.push_back({contrast, onGrid + offGrid});
    }
    if (bars.empty())
        return 0.0;
    std::vector<double> sums;
    for (const Bar& bar : bars)
        sums.push_back(bar.sum);
    const auto middle = sums.begin() + static_cast<std::ptrdiff_t>(sums.size() / 2);
    std::nth_element(sums.begin(), middle, sums.end());
    const double quiet = kQuietBarShare * *middle;
    double sounding = 0.0;
    double unmarked = 0.0;
    for (const Bar& bar : bars) {
        if (bar.sum < quiet)
            continue;
        sounding += 1.0;
        if (bar.contrast < 1.0)
            unmarked += 1.0;
    }
    return sounding > 0.0 ? unmarked / sounding : 0.0;
}

bool DJBeatSteadiness::isSteady(double period, double phase, const std::vector<double>& trackedBeats) const
{
    const double detection = detectionContrast(period, phase);
    if (detection < kLeastDetectionContrast && riseContrast(period, phase) < kLeastRiseContrast)
        return false;
    if (detection >= kClearDetectionContrast)
        return true;
    const double scatter = intervalScatter(trackedBeats);
    if (scatter > kMostScatter)
        return false;
    return scatter < kSwayScatter || unmarkedBarShare(period, phase) < kMostUnmarkedBars;
}
