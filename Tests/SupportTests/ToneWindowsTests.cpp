#include "Support/ToneWindows.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using qbtest::SignalProbe;
using qbtest::ToneWindows;

constexpr std::size_t kWindow = 441;   // 10 ms: whole periods of every multiple of 100 Hz

// `frames` frames of silence with a tone of `amplitude` from `from` to `to` (seconds) added.
void addTone(std::vector<float>& samples, double hz, float amplitude, double from, double to)
{
    const std::vector<float> tone = SignalProbe::sine(hz, samples.size(), amplitude);
    for (auto i = std::size_t(from * 44100.0); i < std::size_t(to * 44100.0) && i < samples.size(); ++i) samples[i] += tone[i];
}

struct LevelCase {
    float amplitude;
    double db;
};

class ToneWindowsLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ToneWindowsLevelTest, GivesEachWholeWindowsRmsLevel)
{
    std::vector<float> samples(kWindow * 5 + 100, 0.0f);   // the part window at the end is left out
    addTone(samples, 500.0, GetParam().amplitude, 0.0, 1.0);
    const std::vector<double> levels = ToneWindows::levelsDb(samples, kWindow);
    ASSERT_EQ(levels.size(), 5u);
    for (const double level : levels) EXPECT_NEAR(level, GetParam().db, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Table, ToneWindowsLevelTest,
                         ::testing::Values(LevelCase{0.5f, 20.0 * std::log10(0.5 / std::sqrt(2.0))},
                                           LevelCase{0.001f, -63.01}, LevelCase{1.0f, -3.01}));

TEST(ToneWindowsTest, SilenceHasNoLevel)
{
    const std::vector<double> levels = ToneWindows::levelsDb(std::vector<float>(kWindow * 2, 0.0f), kWindow);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_TRUE(std::isinf(levels[0]) && levels[0] < 0.0);
}

TEST(ToneWindowsTest, FindsWhereEachToneSoundsAndWhereTwoOverlap)
{
    // Tone 0 from 0 to 1.2 s, tone 1 from 1.0 s to 2.5 s, tone 2 too quiet to count; a burst
    // of tone 2 too short to count.
    std::vector<float> samples(44100 * 3, 0.0f);
    addTone(samples, 500.0, 0.3f, 0.0, 1.2);
    addTone(samples, 700.0, 0.3f, 1.0, 2.5);
    addTone(samples, 1100.0, 0.0005f, 0.0, 3.0);
    addTone(samples, 1100.0, 0.3f, 2.7, 2.72);
    const auto present = ToneWindows::tonesPresent(samples, {500.0, 700.0, 1100.0}, kWindow, -60.0);
    ASSERT_EQ(present.size(), 300u);
    EXPECT_EQ(present[50], (std::vector<std::size_t>{0}));
    EXPECT_EQ(present[110], (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(present[270], (std::vector<std::size_t>{}));
    EXPECT_EQ(present[290], (std::vector<std::size_t>{}));

    const auto overlaps = ToneWindows::overlaps(present, kWindow);
    ASSERT_EQ(overlaps.size(), 1u);
    EXPECT_NEAR(overlaps[0].start, 1.0, 1e-9);
    EXPECT_NEAR(overlaps[0].end, 1.2, 1e-9);
    EXPECT_NEAR(overlaps[0].length(), 0.2, 1e-9);

    const ToneWindows::Stretch second = ToneWindows::span(present, 1, kWindow);
    EXPECT_NEAR(second.start, 1.0, 1e-9);
    EXPECT_NEAR(second.end, 2.5, 1e-9);
    EXPECT_EQ(ToneWindows::span(present, 2, kWindow).start, -1.0);
}

struct RunCase {
    double seconds;           // how long a tone sounds, from a window's start
    std::size_t minimum;      // windows it must last
    std::size_t windows;      // windows it counts in
};

class ToneWindowsRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(ToneWindowsRunTest, ATonesShortRunsDoNotCount)
{
    std::vector<float> samples(kWindow * 20, 0.0f);
    addTone(samples, 500.0, 0.3f, 0.05, 0.05 + GetParam().seconds);
    const auto present = ToneWindows::tonesPresent(samples, {500.0, 700.0}, kWindow, -60.0, GetParam().minimum);
    const auto counted = std::count_if(present.begin(), present.end(), [](const auto& tones) { return !tones.empty(); });
    EXPECT_EQ(std::size_t(counted), GetParam().windows);
}

INSTANTIATE_TEST_SUITE_P(Table, ToneWindowsRunTest,
                         ::testing::Values(RunCase{0.02, 3, 0}, RunCase{0.03, 3, 3}, RunCase{0.02, 2, 2},
                                           RunCase{0.005, 1, 1}, RunCase{0.1, 3, 10}));

}  // namespace
