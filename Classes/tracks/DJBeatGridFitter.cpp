#include "Classes/tracks/DJBeatGridFitter.h"

#include "Classes/tracks/DJAnalysisWorkers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kMinBpm = 60.0;
constexpr double kMaxBpm = 190.0;
// Tempo ratios a tracker confuses with the true tempo, and the doubles of the slower ones
// (8/3 and 3), so that the double of whichever is strongest is measured too. The last two
// (5/8 and 5/4, where rolls of triplets mislead it) are measured in the whole signal alone:
// the top octaves' rule only looks at a half-time grid's double, which the rest cover.
constexpr std::array<double, 11> kRelatives{0.5, 2.0 / 3.0, 0.75, 1.0, 4.0 / 3.0, 1.5, 2.0, 8.0 / 3.0, 3.0, 0.625, 1.25};
constexpr std::size_t kRelativesOfTheTopOctaves = 9;
// The tracker's own level stands unless another is clearly stronger: where a track has no firm
// beat every relative is about as strong, and the tracker's choice, which weighs the tempi a
// listener prefers, is the better guess.
constexpr double kClearlyStronger = 1.1;
// The strongest grid's double wins while its points carry at least these shares of the
// strongest grid's attacks, on average and at its weaker points (the lower quartile): a
// two-step pattern leaves one beat in four to the hats, while eighth hats between kicks and
// snares leave half the points of the doubled grid nearly empty, and syncopated kicks a
// quarter of them. Only the double: a grid a third or a half faster than the strongest is
// nearly as strong wherever a track has no firm beat, and wins there by nothing but speed.
constexpr double kMeanShare = 0.7;
constexpr double kLowerQuartileShare = 0.6;
// In the top octaves, where hats play on every beat of a half-time pattern whose kick and
// snare mark only every other one, the double wins when it is nearly as strong as the
// strongest there; hats in even eighths between loud snares are not.
constexpr double kHighMeanShare = 0.8;
constexpr double kHighLowerQuartileShare = 0.8;
// Nor where their off-beats are the accented ones: hats that lean on the off-beat eighths over
// a kick on every beat (house, techno) mark the off-beat, not a beat twice as fast, and the
// doubled grid's weaker points, which include the off-beats, then carry more than the
// grid's own.
constexpr double kOffBeatAccent = 1.1;
// Hats that strike every sixteenth of a grid as firmly as its eighths are the even eighths of
// a half-time pattern read at half its tempo (dubstep, trap, a jungle break's ride): the
// grid's double is the beat. Where hats really run in sixteenths they lean on the eighths.
constexpr double kEvenSixteenthsShare = 0.8;
// Hats on every sixteenth, not the decay of a snare's noise: the weakest of them at least this
// share of the top octaves' attacks at the grid's own points.
constexpr double kSixteenthsAudible = 0.05;
// Near the bottom of the range a beat is rarely that slow: where the strongest grid lies below
// this tempo and the tracker proposed its double, the double stands while its points carry
// these shares of the strongest grid's attacks (real music at 122 whose kicks on 1 and 3 beat
// its snares read 61 under the shares above; generated tracks at 68 to 80 leave the doubled
// grid's weaker points a twentieth to a third).
constexpr double kSlowestLikelyBpm = 64.0;
constexpr double kSlowMeanShare = 0.7;
constexpr double kSlowLowerQuartileShare = 0.25;
// How near a measured grid's period must lie to twice another's to be its double.
constexpr double kDoubleReach = 0.03;
// Grid points count only where something happens within a couple of seconds: breakdowns and
// intros without drums leave every grid empty alike.
constexpr double kActivityWindowSeconds = 2.0;
constexpr double kActivityShare = 0.1;
// A best-placed grid this near the ends of the tempo range is no peak of its own: the search
// around its relative was cut off there, and the peak lies beyond (a tempo of 60.00 is the
// half of a 120 whose double the shares did not admit).
constexpr double kRangeEdgeShare = 0.005;
// Proposed periods can be off by a few percent where the drums stop for a while.
constexpr double kSearchSpan = 0.04;
constexpr int kSearchStepsEachSide = 80;
// Onsets that sharpen the grid: strong ones, close to a grid point.
constexpr float kSharpeningStrength = 0.25f;
constexpr double kSharpeningReach = 0.08;
constexpr std::size_t kMinSharpeningOnsets = 8;
constexpr double kMaxSharpeningChange = 0.005;

double bpmOf(double period, double sampleRate)
{
    return 60.0 * sampleRate / period;
}

// `std::fmod(position, period)` for a period that `inverse` is the reciprocal of, without the
// library's slow exact loop: a remainder is representable, so one fused multiply-add with the
// right quotient gives exactly the same value. The quotient from the reciprocal may be one off
// near a multiple; the sign of the trial remainder tells.
[[gnu::always_inline]] inline double remainderOf(double position, double period, double inverse)
{
    const double quotient = std::floor(position * inverse);
    const double remainder = std::fma(-quotient, period, position);
    if (remainder < 0.0)
        return std::fma(-(quotient - 1.0), period, position);
    if (remainder >= period)
        return std::fma(-(quotient + 1.0), period, position);
    return remainder;
}

}  // namespace

DJBeatGridFitter::Attacks DJBeatGridFitter::attacksOf(const std::vector<float>& levels) const
{
    Attacks attacks;
    attacks.perHop.reserve(levels.size());
    float previous = 0.0f;
    for (float level : levels) {
        // A damaged stretch of a file may decode to non-numbers; it holds no attacks.
        if (!std::isfinite(level))
            level = 0.0f;
        const double attack = std::max(0.0f, level - previous);
        if (attack != 0.0)
            attacks.rises.push_back({(static_cast<double>(attacks.perHop.size()) + 0.5) * _hopFrames, attack});
        attacks.perHop.push_back(attack);
        previous = level;
    }
    return attacks;
}

DJBeatGridFitter::DJBeatGridFitter(const std::vector<float>& levels, std::uint32_t hopFrames, double sampleRate)
    : DJBeatGridFitter(levels, {}, hopFrames, sampleRate)
{
}

DJBeatGridFitter::DJBeatGridFitter(const std::vector<float>& levels, const std::vector<float>& highLevels,
                                   std::uint32_t hopFrames, double sampleRate, DJAnalysisWorkers* workers)
    : _hopFrames(hopFrames), _sampleRate(sampleRate), _attacks(attacksOf(levels)), _highAttacks(attacksOf(highLevels)),
      _workers(workers)
{
    _highAttacks.perHop.resize(_attacks.perHop.size(), 0.0);
    std::erase_if(_highAttacks.rises, [&](const Rise& rise) {
        return rise.position >= static_cast<double>(_attacks.perHop.size()) * _hopFrames;
    });
    markActiveHops();
}

void DJBeatGridFitter::markActiveHops()
{
    const std::vector<double>& attacks = _attacks.perHop;
    _active.assign(attacks.size(), false);
    if (attacks.empty())
        return;
    std::vector<double> sorted = attacks;
    const auto top = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 99 / 100);
    std::nth_element(sorted.begin(), top, sorted.end());
    const double threshold = kActivityShare * *top;
    const auto window = static_cast<std::size_t>(kActivityWindowSeconds * _sampleRate / _hopFrames);
    for (std::size_t hop = 0; hop < attacks.size(); ++hop) {
        if (attacks[hop] <= threshold)
            continue;
        const std::size_t from = hop > window ? hop - window : 0;
        std::fill(_active.begin() + static_cast<std::ptrdiff_t>(from),
                  _active.begin() + static_cast<std::ptrdiff_t>(std::min(_active.size(), hop + window + 1)), true);
    }
}

double DJBeatGridFitter::attackAt(const std::vector<double>& attacks, double frame) const
{
    const auto hop = static_cast<std::size_t>(frame / _hopFrames);
    double attack = 0.0;
    for (std::size_t h = hop > 0 ? hop - 1 : 0; h <= hop + 1 && h < attacks.size(); ++h)
        attack += attacks[h];
    return attack;
}

void DJBeatGridFitter::measurePoints(const std::vector<double>& attacks, Alignment& alignment) const
{
    alignment.meanAttack = 0.0;
    alignment.lowerQuartileAttack = 0.0;
    if (alignment.grid.period <= 0.0)
        return;
    std::vector<double> points;
    const double end = static_cast<double>(attacks.size()) * _hopFrames;
    for (double frame = alignment.grid.phase; frame < end; frame += alignment.grid.period)
        if (_active[static_cast<std::size_t>(frame / _hopFrames)])
            points.push_back(attackAt(attacks, frame));
    if (points.empty())
        return;
    double sum = 0.0;
    for (double attack : points)
        sum += attack;
    alignment.meanAttack = sum / static_cast<double>(points.size());
    const auto quartile = points.begin() + static_cast<std::ptrdiff_t>(points.size() / 4);
    std::nth_element(points.begin(), quartile, points.end());
    alignment.lowerQuartileAttack = *quartile;
}

// Folding the attacks onto each candidate period is most of the tempo analysis's work. Where
// the processor has them, the remainders round down and fuse their multiply-add in one
// instruction each rather than a library call each: the very same values, a clone apart.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QB_FOLDING_CLONES __attribute__((target_clones("default", "arch=x86-64-v3")))
#else
#define QB_FOLDING_CLONES
#endif

QB_FOLDING_CLONES double DJBeatGridFitter::meanAttack(const Attacks& attacks, double period, double& phase) const
{
    phase = 0.0;
    if (period <= _hopFrames || attacks.perHop.empty())
        return 0.0;
    // Fold the attacks onto one period, a bin per hop; a grid point's attack is what lies in
    // its bin and the two beside it, since an attack spreads over a hop boundary.
    const auto bins = static_cast<std::size_t>(std::max(8.0, std::round(period / _hopFrames)));
    std::vector<double> folded(bins, 0.0);
    const double inverse = 1.0 / period;
    for (const Rise& rise : attacks.rises) {
        const double offset = remainderOf(rise.position, period, inverse);
        // Below `bins`, or equal where the quotient rounds up to 1: no division needed to wrap.
        const auto bin = static_cast<std::size_t>(offset / period * static_cast<double>(bins));
        folded[bin < bins ? bin : bin - bins] += rise.attack;
    }
    std::size_t best = 0;
    double bestSum = -1.0;
    for (std::size_t bin = 0; bin < bins; ++bin) {
        const double sum = folded[(bin + bins - 1) % bins] + folded[bin] + folded[(bin + 1) % bins];
        if (sum > bestSum) {
            bestSum = sum;
            best = bin;
        }
    }
    phase = (static_cast<double>(best) + 0.5) / static_cast<double>(bins) * period;
    const double gridPoints = static_cast<double>(attacks.perHop.size()) * _hopFrames / period;
    return bestSum / std::max(1.0, gridPoints);
}

bool DJBeatGridFitter::atTheRangesEdge(double period) const
{
    const double bpm = bpmOf(period, _sampleRate);
    return bpm < kMinBpm * (1.0 + kRangeEdgeShare) || bpm > kMaxBpm * (1.0 - kRangeEdgeShare);
}

DJBeatGridFitter::Alignment DJBeatGridFitter::bestNear(const Attacks& attacks, double period) const
{
    Alignment best;
    for (int step = -kSearchStepsEachSide; step <= kSearchStepsEachSide; ++step) {
        const double candidate = period * (1.0 + kSearchSpan * step / kSearchStepsEachSide);
        const double bpm = bpmOf(candidate, _sampleRate);
        if (bpm < kMinBpm || bpm > kMaxBpm)
            continue;
        double phase = 0.0;
        const double attack = meanAttack(attacks, candidate, phase);
        if (attack > best.meanAttack)
            best = {{candidate, phase}, attack};
    }
    return best;
}

DJBeatGridFitter::Levels DJBeatGridFitter::measure(double proposedPeriod) const
{
    // One measure per band and relative, each written to its own place.
    const std::array<const Attacks*, 2> bands{&_attacks, &_highAttacks};
    std::array<std::array<Alignment, kRelatives.size()>, 2> measured{};
    for (std::size_t band = 0; band < bands.size(); ++band) {
        const std::size_t relatives = bands[band] == &_highAttacks ? kRelativesOfTheTopOctaves : kRelatives.size();
        for (std::size_t relative = 0; relative < relatives; ++relative) {
            const double period = proposedPeriod / kRelatives[relative];
            const double bpm = bpmOf(period, _sampleRate);
            if (bpm < kMinBpm || bpm > kMaxBpm)
                continue;
            auto measure = [this, &attacks = *bands[band], &alignment = measured[band][relative], period] {
                alignment = bestNear(attacks, period);
                if (atTheRangesEdge(alignment.grid.period))
                    alignment = {};
                if (alignment.meanAttack > 0.0)
                    measurePoints(attacks.perHop, alignment);
            };
            if (_workers)
                _workers->run(measure);
            else
                measure();
        }
    }
    if (_workers)
        _workers->waitForAll();
    Levels levels;
    for (const Alignment& alignment : measured[0])
        if (alignment.meanAttack > 0.0)
            levels.whole.push_back(alignment);
    for (const Alignment& alignment : measured[1])
        if (alignment.meanAttack > 0.0)
            levels.high.push_back(alignment);
    return levels;
}

double DJBeatGridFitter::strengthOf(const Alignment& level)
{
    return level.meanAttack + level.lowerQuartileAttack;
}

const DJBeatGridFitter::Alignment* DJBeatGridFitter::strongestOf(const std::vector<Alignment>& levels)
{
    // The beat is where attacks are strong on average and on nearly every point: a grid at
    // two thirds of a waltz's tempo meets its loud first beats as often as the beat's own
    // grid does, and the empty eighths between on the other points.
    const Alignment* strongest = nullptr;
    for (const Alignment& level : levels)
        if (!strongest || strengthOf(level) > strengthOf(*strongest))
            strongest = &level;
    return strongest;
}

const DJBeatGridFitter::Alignment* DJBeatGridFitter::comparableDouble(const std::vector<Alignment>& levels, double period,
                                                                      const Alignment& reference, double meanShare,
                                                                      double lowerQuartileShare)
{
    for (const Alignment& level : levels)
        if (isDoubleOf(level, period) && carriesShares(level, reference, meanShare, lowerQuartileShare))
            return &level;
    return nullptr;
}

bool DJBeatGridFitter::isDoubleOf(const Alignment& level, double period)
{
    return std::abs(level.grid.period * 2.0 / period - 1.0) <= kDoubleReach;
}

bool DJBeatGridFitter::carriesShares(const Alignment& level, const Alignment& reference, double meanShare,
                                     double lowerQuartileShare)
{
    return level.meanAttack >= meanShare * reference.meanAttack &&
           level.lowerQuartileAttack >= lowerQuartileShare * reference.lowerQuartileAttack;
}

DJBeatGridFitter::Grid DJBeatGridFitter::fit(Grid proposed, const std::vector<DJBeatTrackingKit::OnsetRecord>& onsets) const
{
    if (proposed.period <= 0.0)
        return proposed;
    return fit(proposed, measure(proposed.period), onsets);
}

DJBeatGridFitter::Grid DJBeatGridFitter::fit(Grid proposed, const Levels& levels,
                                             const std::vector<DJBeatTrackingKit::OnsetRecord>& onsets) const
{
    if (proposed.period <= 0.0)
        return proposed;
    const Alignment* strongest = strongestOf(levels.whole);
    if (!strongest)
        return sharpened(proposed, onsets);
    const Alignment* own = atPeriod(levels.whole, proposed.period);
    if (own && strengthOf(*strongest) < kClearlyStronger * strengthOf(*own))
        strongest = own;
    const Alignment* chosen = strongest;
    if (const Alignment* twice = comparableDouble(levels.whole, strongest->grid.period, *strongest, kMeanShare,
                                                  kLowerQuartileShare))
        chosen = twice;
    else if (own && bpmOf(chosen->grid.period, _sampleRate) < kSlowestLikelyBpm &&
             isDoubleOf(*own, chosen->grid.period) && carriesShares(*own, *chosen, kSlowMeanShare, kSlowLowerQuartileShare))
        chosen = own;
    Grid grid = chosen->grid;
    if (const Alignment* highStrongest = strongestOf(levels.high))
        if (const Alignment* twice = comparableDouble(levels.high, grid.period, *highStrongest, kHighMeanShare,
                                                      kHighLowerQuartileShare))
            if (!offBeatsAccented(levels.high, grid.period, *twice))
                grid = twice->grid;
    if (hatsEvenInSixteenths(grid))
        grid = doubleOf(levels.whole, grid);
    return sharpened(grid, onsets);
}

bool DJBeatGridFitter::hatsEvenInSixteenths(Grid grid) const
{
    if (bpmOf(grid.period / 2.0, _sampleRate) > kMaxBpm)
        return false;
    const auto subdivided = [&](double parts) {
        Alignment points;
        points.grid = {grid.period / parts, std::fmod(grid.phase, grid.period / parts)};
        measurePoints(_highAttacks.perHop, points);
        return points;
    };
    const double sixteenths = subdivided(4.0).lowerQuartileAttack;
    return sixteenths > 0.0 && sixteenths >= kSixteenthsAudible * subdivided(1.0).meanAttack &&
           sixteenths >= kEvenSixteenthsShare * subdivided(2.0).lowerQuartileAttack;
}

const DJBeatGridFitter::Alignment* DJBeatGridFitter::atPeriod(const std::vector<Alignment>& levels, double period)
{
    for (const Alignment& level : levels)
        if (std::abs(level.grid.period / period - 1.0) <= kDoubleReach)
            return &level;
    return nullptr;
}

bool DJBeatGridFitter::offBeatsAccented(const std::vector<Alignment>& levels, double period, const Alignment& twice)
{
    const Alignment* own = atPeriod(levels, period);
    return own && twice.lowerQuartileAttack > kOffBeatAccent * own->lowerQuartileAttack;
}

DJBeatGridFitter::Grid DJBeatGridFitter::doubleOf(const std::vector<Alignment>& levels, Grid grid)
{
    if (const Alignment* twice = atPeriod(levels, grid.period / 2.0))
        return twice->grid;
    return {grid.period / 2.0, grid.phase};
}

DJBeatGridFitter::Grid DJBeatGridFitter::sharpened(Grid grid, const std::vector<DJBeatTrackingKit::OnsetRecord>& onsets) const
{
    // A least-squares line through the strong onsets that lie on grid points, each at the
    // number of the point it lies on.
    double count = 0.0, sumN = 0.0, sumT = 0.0, sumNN = 0.0, sumNT = 0.0;
    for (const DJBeatTrackingKit::OnsetRecord& onset : onsets) {
        if (onset.transitionEnergy < kSharpeningStrength)
            continue;
        const auto time = static_cast<double>(onset.position);
        const double n = std::round((time - grid.phase) / grid.period);
        if (std::abs(time - (grid.phase + n * grid.period)) > kSharpeningReach * grid.period)
            continue;
        count += 1.0;
        sumN += n;
        sumT += time;
        sumNN += n * n;
        sumNT += n * time;
    }
    const double denominator = count * sumNN - sumN * sumN;
    if (count < static_cast<double>(kMinSharpeningOnsets) || denominator <= 0.0)
        return grid;
    const double period = (count * sumNT - sumN * sumT) / denominator;
    if (std::abs(period / grid.period - 1.0) > kMaxSharpeningChange)
        return grid;
    return {period, (sumT - period * sumN) / count};
}
