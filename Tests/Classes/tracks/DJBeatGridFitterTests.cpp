#include "Classes/tracks/DJBeatGridFitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kRate = 22050.0;
constexpr std::uint32_t kHop = 256;

struct Hit {
    double beat;  // within a bar of four
    float strength;
};

/// Hop levels of a minute of a pattern at `bpm` whose first bar starts at `firstFrame`: each
/// hit lifts the level for a few hops.
std::vector<float> levelsOf(double bpm, const std::vector<Hit>& bar, double firstFrame = 0.0, double seconds = 60.0)
{
    std::vector<float> levels(static_cast<std::size_t>(seconds * kRate / kHop), 0.01f);
    const double beatHops = 60.0 / bpm * kRate / kHop;
    for (double barStart = firstFrame / kHop; barStart < static_cast<double>(levels.size()); barStart += 4.0 * beatHops)
        for (const Hit& hit : bar) {
            const auto hop = static_cast<std::size_t>(barStart + hit.beat * beatHops);
            for (std::size_t h = hop; h < std::min(levels.size(), hop + 4); ++h)
                levels[h] = std::max(levels[h], 0.01f + hit.strength * static_cast<float>(std::pow(0.5, h - hop)));
        }
    return levels;
}

double periodOf(double bpm)
{
    return 60.0 * kRate / bpm;
}

struct LevelCase {
    const char* name;
    double bpm;
    std::vector<Hit> bar;
    double proposedBpm;  // what a tracker might have locked onto
    std::vector<Hit> highBar = {};  // what the top octaves play; nothing when empty
};

class DJBeatGridFitterLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DJBeatGridFitterLevelTest, ChoosesTheMetricalLevelThePatternPlays)
{
    const LevelCase& c = GetParam();
    const DJBeatGridFitter fitter(levelsOf(c.bpm, c.bar),
                                  c.highBar.empty() ? std::vector<float>() : levelsOf(c.bpm, c.highBar), kHop, kRate);
    const DJBeatGridFitter::Grid grid = fitter.fit({periodOf(c.proposedBpm), 0.0}, {});
    EXPECT_NEAR(60.0 * kRate / grid.period, c.bpm, c.bpm * 0.002);
}

const std::vector<Hit> kFourOnTheFloor{{0, 0.8f}, {1, 0.8f}, {2, 0.8f}, {3, 0.8f}, {0.5, 0.1f}, {1.5, 0.1f}, {2.5, 0.1f}, {3.5, 0.1f}};
const std::vector<Hit> kBackbeatWithEighthHats{{0, 0.8f}, {1, 0.6f}, {2.5, 0.6f}, {3, 0.6f}, {0.5, 0.05f}, {1.5, 0.05f}, {2, 0.05f}, {3.5, 0.05f}};
// A kick on 1 and a snare on 3; above them, hats accent every beat.
const std::vector<Hit> kHalfTime{{0, 0.8f}, {2, 0.7f}, {1, 0.04f}, {3, 0.04f}};
const std::vector<Hit> kHalfTimeHats{{0, 0.45f}, {1, 0.45f}, {2, 0.5f}, {3, 0.45f}, {0.5, 0.1f}, {1.5, 0.1f}, {2.5, 0.1f}, {3.5, 0.1f}};
// Even eighth hats under loud snares on 2 and 4.
const std::vector<Hit> kBackbeatHats{{1, 0.6f}, {3, 0.6f}, {0, 0.08f}, {0.5, 0.08f}, {1.5, 0.08f}, {2, 0.08f}, {2.5, 0.08f}, {3.5, 0.08f}};
// Dubstep's half time: a kick on 1 and a snare on 3 of a bar at 140, and above them flat
// eighth hats, which strike every sixteenth of the grid at 70 as firmly as its eighths.
const std::vector<Hit> kDubstep{{0, 0.85f}, {2, 0.8f}, {2.75, 0.4f}, {0.5, 0.05f}, {1, 0.05f}, {1.5, 0.05f}, {3, 0.05f}, {3.5, 0.05f}};
const std::vector<Hit> kEvenEighthHats{{0, 0.07f}, {0.5, 0.07f}, {1, 0.07f}, {1.5, 0.07f}, {2, 0.07f}, {2.5, 0.07f}, {3, 0.07f}, {3.5, 0.07f}};
// A kick on every beat with the bass between, and faint sixteenth hats leaning on the
// off-beat eighths (every other one played softly).
const std::vector<Hit> kTechno{{0, 0.85f}, {1, 0.85f}, {2, 0.85f}, {3, 0.85f}, {0.5, 0.25f}, {1.5, 0.25f}, {2.5, 0.25f}, {3.5, 0.25f}};
const std::vector<Hit> kSixteenthHatsOnTheOffBeats{
    {0, 0.015f}, {0.25, 0.006f}, {0.5, 0.03f}, {0.75, 0.006f}, {1, 0.015f}, {1.25, 0.006f}, {1.5, 0.005f}, {1.75, 0.006f},
    {2, 0.015f}, {2.25, 0.006f}, {2.5, 0.03f}, {2.75, 0.006f}, {3, 0.015f}, {3.25, 0.006f}, {3.5, 0.005f}, {3.75, 0.006f}};
// Loud kicks on 1 and 3, soft ones on 2 and 4: the grid at half the tempo, on the loud ones
// alone, is the strongest, and lies at the slow end of the range.
const std::vector<Hit> kLoudOneAndThree{{0, 0.8f}, {1, 0.3f}, {2, 0.8f}, {3, 0.3f}};
// Kicks on 1 and 3 twice as loud as the snares on 2 and 4: at 122 the grid at half the tempo,
// on the kicks alone, is clearly the strongest, and the snares' points carry half its attacks.
const std::vector<Hit> kKicksOverSnares{{0, 0.8f}, {1, 0.4f}, {2, 0.8f}, {3, 0.4f}};
const std::vector<Hit> kTwoStep{{0, 0.8f}, {1, 0.7f}, {2.5, 0.7f}, {3, 0.7f}, {2, 0.05f}, {0.5, 0.05f}, {1.5, 0.05f}, {3.5, 0.05f}};

INSTANTIATE_TEST_SUITE_P(
    Patterns, DJBeatGridFitterLevelTest,
    ::testing::Values(LevelCase{"FourOnTheFloorKept", 126.0, kFourOnTheFloor, 126.0},
                      LevelCase{"FourOnTheFloorFromHalf", 126.0, kFourOnTheFloor, 63.0},
                      LevelCase{"EighthHatsDoNotDouble", 70.0, kBackbeatWithEighthHats, 140.0},
                      LevelCase{"TwoStepFromTwoThirds", 174.0, kTwoStep, 116.0},
                      LevelCase{"TwoStepFromHalf", 174.0, kTwoStep, 87.0},
                      LevelCase{"ProposalAFewPercentOff", 128.0, kFourOnTheFloor, 125.0},
                      LevelCase{"HalfTimeFromHalfByItsHats", 140.0, kHalfTime, 70.0, kHalfTimeHats},
                      LevelCase{"HalfTimeFromTwoThirdsByItsHats", 140.0, kHalfTime, 93.33, kHalfTimeHats},
                      LevelCase{"EvenEighthHatsUnderSnaresDoNotDouble", 70.0, kBackbeatWithEighthHats, 140.0, kBackbeatHats},
                      LevelCase{"HalfTimeWithEvenEighthHatsFromItsTempo", 140.0, kDubstep, 140.0, kEvenEighthHats},
                      LevelCase{"HalfTimeWithEvenEighthHatsFromHalf", 140.0, kDubstep, 70.0, kEvenEighthHats},
                      LevelCase{"OffBeatHatsDoNotDoubleAKickOnEveryBeat", 89.0, kTechno, 89.0, kSixteenthHatsOnTheOffBeats},
                      LevelCase{"NoTempoAtTheEndOfTheRange", 120.0, kLoudOneAndThree, 120.0},
                      LevelCase{"KicksOverSnaresNearTheBottomKeepTheTrackersDouble", 122.0, kKicksOverSnares, 122.0},
                      LevelCase{"EighthHatsNearTheBottomDoNotDouble", 62.0, kBackbeatWithEighthHats, 124.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DJBeatGridFitterTest, OnsetsOnTheGridSharpenItsPeriodAndPhase)
{
    const double bpm = 123.45;
    const double period = periodOf(bpm);
    const double phase = 1234.0;
    std::vector<DJBeatTrackingKit::OnsetRecord> onsets;
    for (int n = 0; n < 100; ++n) {
        onsets.push_back({static_cast<std::int32_t>(std::lround(phase + n * period)), 1.0f});
        onsets.push_back({static_cast<std::int32_t>(std::lround(phase + (n + 0.5) * period)), 0.1f});  // weak: ignored
    }
    const DJBeatGridFitter fitter(levelsOf(bpm, kFourOnTheFloor, phase), kHop, kRate);
    const DJBeatGridFitter::Grid grid = fitter.fit({period * 1.004, phase + 100.0}, onsets);
    EXPECT_NEAR(60.0 * kRate / grid.period, bpm, 0.005);
    EXPECT_NEAR(grid.phase, phase, 2.0);
}

TEST(DJBeatGridFitterTest, SilenceAndNonNumbersLeaveTheProposalStanding)
{
    const DJBeatGridFitter::Grid proposed{periodOf(120.0), 500.0};
    for (float level : {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const DJBeatGridFitter fitter(std::vector<float>(5000, level), kHop, kRate);
        const DJBeatGridFitter::Grid grid = fitter.fit(proposed, {});
        EXPECT_DOUBLE_EQ(grid.period, proposed.period) << level;
        EXPECT_DOUBLE_EQ(grid.phase, proposed.phase) << level;
    }
    const DJBeatGridFitter empty({}, kHop, kRate);
    EXPECT_DOUBLE_EQ(empty.fit(proposed, {}).period, proposed.period);
}

}  // namespace
