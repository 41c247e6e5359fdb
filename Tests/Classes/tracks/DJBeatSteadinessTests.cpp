#include "Classes/tracks/DJBeatSteadiness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kSteadinessHop = 256;
constexpr double kSteadinessPeriod = 43.0 * kSteadinessHop;  // about 120 BPM at 22,050 Hz
constexpr std::size_t kSteadinessHops = 6000;        // about 70 s

/// Per hop a floor of 0.01, with a peak of 1 at each of `peaks` (frames) and half of it on the
/// hop after.
std::vector<double> valuesWithPeaksAt(const std::vector<double>& peaks)
{
    std::vector<double> values(kSteadinessHops, 0.01);
    for (double frame : peaks) {
        const auto hop = static_cast<std::size_t>(frame / kSteadinessHop);
        if (hop + 1 < values.size()) {
            values[hop] = 1.0;
            values[hop + 1] = std::max(values[hop + 1], 0.5);
        }
    }
    return values;
}

/// Levels that jump at each of `peaks` and fall back over a few hops.
std::vector<float> levelsWithRisesAt(const std::vector<double>& peaks)
{
    std::vector<float> levels(kSteadinessHops, 0.01f);
    for (double frame : peaks)
        for (std::size_t hop = static_cast<std::size_t>(frame / kSteadinessHop), n = 0; n < 4 && hop + n < levels.size(); ++n)
            levels[hop + n] = std::max(levels[hop + n], 0.01f + static_cast<float>(std::pow(0.5, n)));
    return levels;
}

std::vector<double> steadyBeats(double phase = 1000.0)
{
    std::vector<double> beats;
    for (double frame = phase; frame < kSteadinessHops * kSteadinessHop; frame += kSteadinessPeriod)
        beats.push_back(frame);
    return beats;
}

/// Hits of random strength in about a third of the hops, at random: a busy track without a beat.
std::vector<double> randomHits(std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values(kSteadinessHops, 0.01);
    for (double& value : values)
        if (unit(random) < 0.3)
            value += unit(random);
    return values;
}

/// A tracker's beats at random intervals of a third of the period to twice it.
std::vector<double> randomBeats(std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> interval(kSteadinessPeriod / 3.0, 2.0 * kSteadinessPeriod);
    std::vector<double> beats;
    for (double frame = 500.0; frame < kSteadinessHops * kSteadinessHop; frame += interval(random))
        beats.push_back(frame);
    return beats;
}

/// Beats whose period sways by `sway` of itself over sixteen beats.
std::vector<double> swayingBeats(double sway)
{
    std::vector<double> beats;
    double frame = 1000.0;
    for (int beat = 0; frame < kSteadinessHops * kSteadinessHop; ++beat) {
        beats.push_back(frame);
        frame += kSteadinessPeriod * (1.0 + sway * std::sin(2.0 * std::numbers::pi * beat / 16.0));
    }
    return beats;
}

TEST(DJBeatSteadinessTest, ABeatOnTheGridIsSteady)
{
    const std::vector<double> beats = steadyBeats();
    const DJBeatSteadiness steadiness(valuesWithPeaksAt(beats), levelsWithRisesAt(beats), kSteadinessHop);
    EXPECT_GT(steadiness.detectionContrast(kSteadinessPeriod, 1000.0), 5.0);
    EXPECT_GT(steadiness.riseContrast(kSteadinessPeriod, 1000.0), 5.0);
    EXPECT_EQ(DJBeatSteadiness::intervalScatter(beats), 0.0);
    EXPECT_TRUE(steadiness.isSteady(kSteadinessPeriod, 1000.0, beats));
    // The same grid half a period off the beats carries none of them.
    EXPECT_LT(steadiness.detectionContrast(kSteadinessPeriod, 1000.0 + kSteadinessPeriod / 2.0), 0.5);
}

TEST(DJBeatSteadinessTest, HitsAtRandomTimesAreNoSteadyBeatUnderAnyGrid)
{
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<double> hits = randomHits(seed);
        std::vector<float> levels(hits.begin(), hits.end());
        const std::vector<double> beats = randomBeats(seed);
        const DJBeatSteadiness steadiness(hits, levels, kSteadinessHop);
        for (double phase : {0.0, kSteadinessPeriod / 3.0, kSteadinessPeriod / 2.0}) {
            EXPECT_LT(steadiness.detectionContrast(kSteadinessPeriod, phase), 1.22) << seed << " " << phase;
            EXPECT_LT(steadiness.riseContrast(kSteadinessPeriod, phase), 3.0) << seed << " " << phase;
            EXPECT_FALSE(steadiness.isSteady(kSteadinessPeriod, phase, beats)) << seed << " " << phase;
            // Even where the tracker's beats followed one another steadily.
            EXPECT_FALSE(steadiness.isSteady(kSteadinessPeriod, phase, steadyBeats())) << seed << " " << phase;
        }
        EXPECT_GT(DJBeatSteadiness::intervalScatter(beats), 0.3) << seed;
    }
}

TEST(DJBeatSteadinessTest, TheTrackersIntervalsScatterWhereTheBeatSwaysAndNotWhereItChangesLevel)
{
    EXPECT_GT(DJBeatSteadiness::intervalScatter(swayingBeats(0.15)), 0.1);
    EXPECT_LT(DJBeatSteadiness::intervalScatter(swayingBeats(0.01)), 0.02);
    // A tracker that follows the beat at half its rate for a third of the track, and at twice
    // it for another: the intervals fold onto one.
    std::vector<double> beats;
    double frame = 1000.0;
    for (int beat = 0; beat < 300; ++beat) {
        beats.push_back(frame);
        frame += beat < 100 ? 2.0 * kSteadinessPeriod : beat < 200 ? kSteadinessPeriod / 2.0 : kSteadinessPeriod;
    }
    EXPECT_LT(DJBeatSteadiness::intervalScatter(beats), 0.01);
    // Too few beats tell nothing.
    EXPECT_EQ(DJBeatSteadiness::intervalScatter({0.0, 3000.0, 9000.0}), 0.0);
}

// A beat that sways by a sixth over sixteen beats, read by a tracker that smooths the sway to a
// twentieth: the straight grid through it stands out of the track as a whole, but not of the
// bars where the sway has carried the beats off it, so it is no steady beat. The grid of a
// steady beat marks every bar, and a steady beat stays steady under the same tracker's wobble.
TEST(DJBeatSteadinessTest, AStraightGridThroughASwayingBeatLeavesBarsUnmarked)
{
    const std::vector<double> swaying = swayingBeats(0.15);
    const DJBeatSteadiness sway(valuesWithPeaksAt(swaying), levelsWithRisesAt(swaying), kSteadinessHop);
    const double period = (swaying.back() - swaying.front()) / static_cast<double>(swaying.size() - 1);
    const std::vector<double> smoothed = swayingBeats(0.05);
    EXPECT_GT(DJBeatSteadiness::intervalScatter(smoothed), 0.045);
    EXPECT_LT(DJBeatSteadiness::intervalScatter(smoothed), 0.1);
    EXPECT_GT(sway.unmarkedBarShare(period, swaying.front()), 0.3);
    EXPECT_FALSE(sway.isSteady(period, swaying.front(), smoothed));

    const std::vector<double> beats = steadyBeats();
    const DJBeatSteadiness steady(valuesWithPeaksAt(beats), levelsWithRisesAt(beats), kSteadinessHop);
    EXPECT_EQ(steady.unmarkedBarShare(kSteadinessPeriod, 1000.0), 0.0);
    EXPECT_TRUE(steady.isSteady(kSteadinessPeriod, 1000.0, smoothed));
    // Bars of silence count neither way.
    std::vector<double> withBreak = valuesWithPeaksAt(beats);
    std::fill(withBreak.begin() + 2000, withBreak.begin() + 3500, 0.0);
    EXPECT_EQ(DJBeatSteadiness(withBreak, levelsWithRisesAt(beats), kSteadinessHop).unmarkedBarShare(kSteadinessPeriod, 1000.0), 0.0);
    EXPECT_EQ(sway.unmarkedBarShare(0.0, 0.0), 0.0);
}

TEST(DJBeatSteadinessTest, SilenceAndNonNumbersAreNoBeat)
{
    std::vector<double> values(kSteadinessHops, 0.0);
    std::vector<float> levels(kSteadinessHops, 0.0f);
    values[100] = std::numeric_limits<double>::quiet_NaN();
    levels[200] = std::numeric_limits<float>::infinity();
    const DJBeatSteadiness steadiness(values, levels, kSteadinessHop);
    EXPECT_EQ(steadiness.detectionContrast(kSteadinessPeriod, 0.0), 0.0);
    EXPECT_FALSE(steadiness.isSteady(kSteadinessPeriod, 0.0, steadyBeats()));
    EXPECT_FALSE(steadiness.isSteady(0.0, 0.0, steadyBeats()));
}

}  // namespace
