#pragma once
#include "Classes/tracks/DJBeatTrackingKit.h"

#include <cstdint>
#include <vector>

class DJAnalysisWorkers;

/// Chooses and straightens a track's beat grid from the one a tempo tracker proposes.
/// Trackers lock onto the wrong metrical level — twice the tempo where hats run in eighths, two
/// thirds of it where a two-step pattern puts its kicks off the beat — and their beats wander
/// where the drums stop. The fitter tries the proposed tempo's musical relatives (halves,
/// thirds, quarters), keeps the one whose grid points carry the strongest attacks, or its
/// double where that is nearly as strong — in the whole signal, or in its top octaves where
/// hats keep the beat of a half-time pattern — and fits that grid through the onsets on its
/// points. One analysis
/// thread, which may hand the relatives' measures to its workers.
class DJBeatGridFitter {
public:
    /// A straight grid: beats at `phase + n · period` frames.
    struct Grid {
        double period = 0.0;
        double phase = 0.0;
    };

    /// `levels`: the signal's RMS level over each hop of `hopFrames` frames, in order.
    DJBeatGridFitter(const std::vector<float>& levels, std::uint32_t hopFrames, double sampleRate);
    /// `highLevels`: the level of the signal's top octaves over the same hops. With
    /// `workers`, the relatives are measured side by side on them (the fitter waits for all
    /// their jobs).
    DJBeatGridFitter(const std::vector<float>& levels, const std::vector<float>& highLevels, std::uint32_t hopFrames,
                     double sampleRate, DJAnalysisWorkers* workers = nullptr);

    /// A best-placed grid of one period and how strongly the level rises at its points.
    struct Alignment {
        Grid grid;
        double meanAttack = 0.0;
        double lowerQuartileAttack = 0.0;
    };
    /// The best-placed grids of a proposed period's relatives, in the whole signal and in its
    /// top octaves: what the choice of a grid rests on, and most of the fitter's work.
    struct Levels {
        std::vector<Alignment> whole;
        std::vector<Alignment> high;
    };

    /// The grid for `proposed`; `onsets` (strengths 0 to 1) sharpen its period and phase.
    Grid fit(Grid proposed, const std::vector<DJBeatTrackingKit::OnsetRecord>& onsets) const;
    /// The levels of the relatives of `proposedPeriod`. With workers it waits for all their
    /// jobs, so that a job the caller queued before runs meanwhile.
    Levels measure(double proposedPeriod) const;
    /// The same as `fit(proposed, onsets)`, from `levels` measured for `proposed.period`.
    Grid fit(Grid proposed, const Levels& levels, const std::vector<DJBeatTrackingKit::OnsetRecord>& onsets) const;

private:
    /// How much the level rose at one hop, and where that hop's middle lies, in frames.
    struct Rise {
        double position = 0.0;
        double attack = 0.0;
    };
    /// Per hop, how much the level rose from the hop before; and the hops where it rose, which
    /// alone count when attacks are folded onto a period (about half the hops fall).
    struct Attacks {
        std::vector<double> perHop;
        std::vector<Rise> rises;
    };
    Attacks attacksOf(const std::vector<float>& levels) const;
    /// How strongly the level rises, on average, at the points of the best-placed grid of
    /// `period` frames; `phase` receives where that grid lies.
    double meanAttack(const Attacks& attacks, double period, double& phase) const;
    void markActiveHops();
    double attackAt(const std::vector<double>& attacks, double frame) const;
    Alignment bestNear(const Attacks& attacks, double period) const;
    /// Whether a grid of `period` frames lies at the ends of the tempo range searched.
    bool atTheRangesEdge(double period) const;
    /// The mean and lower quartile of the attacks at the grid's points where music plays.
    void measurePoints(const std::vector<double>& attacks, Alignment& alignment) const;
    /// How strongly a grid's points carry attacks, on average and at its weaker points.
    static double strengthOf(const Alignment& level);
    static const Alignment* strongestOf(const std::vector<Alignment>& levels);
    /// The grid of `levels` at twice the tempo of `period` whose points carry the given shares
    /// of `reference`'s attacks, or none.
    static const Alignment* comparableDouble(const std::vector<Alignment>& levels, double period, const Alignment& reference,
                                             double meanShare, double lowerQuartileShare);
    /// Whether `level`'s grid is that of twice the tempo of `period`.
    static bool isDoubleOf(const Alignment& level, double period);
    /// Whether `level`'s points carry the given shares of `reference`'s attacks, on average and
    /// at the weaker points.
    static bool carriesShares(const Alignment& level, const Alignment& reference, double meanShare,
                              double lowerQuartileShare);
    /// Whether the top octaves strike every sixteenth of `grid` about as firmly as its eighths.
    bool hatsEvenInSixteenths(Grid grid) const;
    /// The level of `levels` whose period lies near `period`, or none.
    static const Alignment* atPeriod(const std::vector<Alignment>& levels, double period);
    /// Whether the grid `twice`, of half `period`, is firmer at its weaker points than the grid
    /// of `period` in `levels`: its off-beats carry more than the beats.
    static bool offBeatsAccented(const std::vector<Alignment>& levels, double period, const Alignment& twice);
    /// The measured grid of `levels` at twice the tempo of `grid`, else `grid` halved.
    static Grid doubleOf(const std::vector<Alignment>& levels, Grid grid);
    Grid sharpened(Grid grid, const std::vector<DJBeatTrackingKit::OnsetRecord>& onsets) const;

    double _hopFrames;
    double _sampleRate;
    Attacks _attacks;
    Attacks _highAttacks;      // the same for the top octaves
    std::vector<bool> _active;  // per hop: whether attacks lie near
    DJAnalysisWorkers* _workers;
};
