#include "Classes/tracks/DJOnsetPicker.h"

#include <qm-dsp/dsp/onsets/PeakPicking.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// qm-dsp's own onset settings at its middle sensitivity: the smoothing filter, the median
// threshold's window (hops before and after) and the peak shape a peak must have.
constexpr double kSmoothingDenominator[] = {1.0, -0.5949, 0.2348};
constexpr double kSmoothingNumerator[] = {0.16, 0.32, 0.16};
constexpr unsigned kThresholdHopsBefore = 7;
constexpr unsigned kThresholdHopsAfter = 8;
constexpr unsigned kAlphaNorm = 9;
constexpr double kSensitivity = 50.0;
// The strength is the mean energy of the hops an onset starts: about 46 ms at any rate.
constexpr std::size_t kStrengthHops = 4;

// The mean square of the RMS levels of hops [first, end); a damaged stretch of a file may
// decode to non-numbers, which count as silence.
double meanEnergy(const std::vector<float>& hopLevels, std::size_t first, std::size_t end)
{
    double energy = 0.0;
    for (std::size_t hop = first; hop < end; ++hop) {
        const auto level = static_cast<double>(hopLevels[hop]);
        if (std::isfinite(level))
            energy += level * level;
    }
    return energy / static_cast<double>(end - first);
}

}  // namespace

DJOnsetPicker::DJOnsetPicker(std::uint32_t step, std::int32_t sampleRate)
    : _step(step), _minimumGap(std::llround(kMinimumGapSeconds * sampleRate))
{
}

std::vector<DJBeatTrackingKit::OnsetRecord> DJOnsetPicker::onsets(const std::vector<double>& detectionValues,
                                                                  const std::vector<float>& hopLevels) const
{
    std::vector<DJBeatTrackingKit::OnsetRecord> records;
    const std::size_t hops = std::min(detectionValues.size(), hopLevels.size());
    // The picker's median window needs a stretch of values around every peak.
    if (hops <= kThresholdHopsBefore + kThresholdHopsAfter + 1)
        return records;

    // The library takes non-const coefficients and overwrites the values it is given.
    double denominator[3] = {kSmoothingDenominator[0], kSmoothingDenominator[1], kSmoothingDenominator[2]};
    double numerator[3] = {kSmoothingNumerator[0], kSmoothingNumerator[1], kSmoothingNumerator[2]};
    PPickParams params;
    params.length = static_cast<unsigned>(hops);
    params.alpha = kAlphaNorm;
    params.LPOrd = 2;
    params.LPACoeffs = denominator;
    params.LPBCoeffs = numerator;
    params.WinT = PPWinThresh(kThresholdHopsBefore, kThresholdHopsAfter);
    params.QuadThresh = QFitThresh((100.0 - kSensitivity) / 1000.0, 0.0, (100.0 - kSensitivity) / 1500.0);
    // A damaged stretch of a file may give non-numbers, which would spoil every value's scale.
    std::vector<double> values(hops);
    std::transform(detectionValues.begin(), detectionValues.begin() + static_cast<std::ptrdiff_t>(hops), values.begin(),
                   [](double value) { return std::isfinite(value) ? value : 0.0; });
    // Silence gives no values to normalise by, nor peaks.
    if (std::none_of(values.begin(), values.end(), [](double value) { return value > 0.0; }))
        return records;
    std::vector<int> peaks;
    PeakPicking(params).process(values.data(), params.length, peaks);

    const double silence = std::pow(10.0, kSilenceDecibels / 10.0);
    for (const int peak : peaks) {
        // A value compares the spectrum of its hop and the one before with the previous one's:
        // the attack lies in those two hops, and the sound it starts in the hops from its own.
        const auto first = static_cast<std::size_t>(peak);
        if (meanEnergy(hopLevels, std::max<std::size_t>(first, 1) - 1, std::min(hops, first + 2)) < silence)
            continue;
        const double energy = meanEnergy(hopLevels, first, std::min(hops, first + kStrengthHops));
        // The smoothed values peak at the attack's hop or the one before: half a hop on, an
        // onset lies within a few milliseconds of its attack on average.
        const std::int64_t position = static_cast<std::int64_t>(first) * _step + _step / 2;
        if (!records.empty() && static_cast<std::int64_t>(records.back().position) + _minimumGap >= position)
            continue;
        if (position > std::numeric_limits<std::int32_t>::max())
            break;
        records.push_back({static_cast<std::int32_t>(position), static_cast<float>(energy)});
    }
    return records;
}
