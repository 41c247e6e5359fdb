/*
 * Synthesises 40 s of kicks and hats and checks how hard the kicks strike, on average, at each
 * beat position of the bar. The tests share a grid with a beat every half second from time 0,
 * where a beat's index modulo the phase count is its phase. Kicks have to tell the phases apart
 * while hats leave the result alone.
 */
#include "Classes/tracks/DJBarPhaseKicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// This is 2756.25 Hz, so tones up to about 1378 Hz can be represented; the hats at 1200 Hz lie
// just below that.
constexpr double kKickStreamRate = 22050.0 / 8.0;  // the downbeat finder's stream
constexpr double kKickTestBeat = 0.5;

/// Kicks (a falling sine) at `kickBeats` and hats (a high tone) at `hatBeats` of each bar of
/// four, for 40 s.
std::vector<float> barsOf(const std::vector<double>& kickBeats, const std::vector<double>& hatBeats)
{
    std::vector<float> audio(static_cast<std::size_t>(40.0 * kKickStreamRate), 0.0f);
    // Adds one sound to the mix, so overlapping hits sum; a sound that would run past the end is
    // cut off there.
    const auto add = [&](double at, double seconds, auto&& sample) {
        const auto start = static_cast<std::size_t>(at * kKickStreamRate);
        for (std::size_t n = 0; n < static_cast<std::size_t>(seconds * kKickStreamRate) && start + n < audio.size(); ++n)
            audio[start + n] += static_cast<float>(sample(n / kKickStreamRate));
    };
    // Counts in seconds: a bar lasts 2 s, so 20 bars fit.
    for (double bar = 0.0; bar < 40.0; bar += 4.0 * kKickTestBeat) {
        for (double beat : kickBeats)
            add(bar + beat * kKickTestBeat, 0.15, [](double t) {
                // The pitch is the derivative of the phase, 50 + 90·exp(-40t) Hz: it starts at 140
                // Hz and falls towards 50 Hz.
                return 0.8 * std::exp(-22.0 * t) * std::sin(2.0 * std::numbers::pi * (50.0 * t + 90.0 / 40.0 * (1.0 - std::exp(-40.0 * t))));
            });
        for (double beat : hatBeats)
            add(bar + beat * kKickTestBeat, 0.05, [](double t) { return 0.5 * std::exp(-60.0 * t) * std::sin(2.0 * std::numbers::pi * 1200.0 * t); });
    }
    return audio;
}

std::vector<double> beatsOfTheGrid()
{
    std::vector<double> beats;
    // Half a second is exact in binary, so the sum does not drift: 80 beats, the last at 39.5 s.
    for (double time = 0.0; time < 40.0; time += kKickTestBeat)
        beats.push_back(time);
    return beats;
}

TEST(DJBarPhaseKicksTest, TheKickOnTheBarsFirstBeatStrikesHardestThere)
{
    // A broken pattern: kicks on 1, 1-and, 3-e and 3-and; loud hats on every beat.
    const std::vector<float> audio = barsOf({0.0, 0.5, 2.25, 2.5}, {0.0, 1.0, 2.0, 3.0});
    const DJBarPhaseKicks kicks(audio.data(), audio.size(), kKickStreamRate);
    const std::vector<double> perPhase = kicks.meanAttackPerPhase(beatsOfTheGrid(), 4);
    ASSERT_EQ(perPhase.size(), 4u);
    // The hats are equally loud on all four beats, so counting them would lift the other phases
    // towards the first.
    for (std::size_t phase = 1; phase < 4; ++phase)
        EXPECT_LT(perPhase[phase], 0.3 * perPhase[0]) << phase;
    // The same beats counted from the second: the bar's first beat is their phase 3.
    const std::vector<double> grid = beatsOfTheGrid();
    const std::vector<double> later(grid.begin() + 1, grid.end());
    const std::vector<double> shifted = kicks.meanAttackPerPhase(later, 4);
    EXPECT_GT(shifted[3], 3.0 * shifted[0]);
}

TEST(DJBarPhaseKicksTest, AKickOnEveryBeatStrikesEveryPhaseAlike)
{
    // The hats fall between the beats, leaving just the kick on each.
    const std::vector<float> audio = barsOf({0.0, 1.0, 2.0, 3.0}, {0.5, 1.5, 2.5, 3.5});
    const std::vector<double> perPhase = DJBarPhaseKicks(audio.data(), audio.size(), kKickStreamRate).meanAttackPerPhase(beatsOfTheGrid(), 4);
    for (std::size_t phase = 1; phase < 4; ++phase)
        EXPECT_NEAR(perPhase[phase], perPhase[0], 0.1 * perPhase[0]) << phase;
}

TEST(DJBarPhaseKicksTest, NoAudioOrNoBeatsGiveNoAttacks)
{
    // A null pointer is accepted with a length of 0, and the result still holds one zero for each
    // phase.
    const std::vector<double> none = DJBarPhaseKicks(nullptr, 0, kKickStreamRate).meanAttackPerPhase(beatsOfTheGrid(), 4);
    EXPECT_EQ(none, std::vector<double>(4, 0.0));
    const std::vector<float> audio = barsOf({0.0}, {});
    EXPECT_EQ(DJBarPhaseKicks(audio.data(), audio.size(), kKickStreamRate).meanAttackPerPhase({}, 3), std::vector<double>(3, 0.0));
}

}  // namespace
