// A stopped deck started through the whole engine, rendered offline: from Play on, what is
// heard is the file from where the deck stood, in one fade-in, never a fade back out or a gap.
#include "Classes/decks/Turntable.h"
#include "OfflineDeckChain.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::Value;
using qbtest::OfflineDeckChain;

constexpr float kAmplitude = 0.25f;
// Two whole periods in every 1 ms window, so a window's peak is the level there.
constexpr double kToneHz = 2205.0;
constexpr std::size_t kWindow = 44;   // 1 ms
constexpr float kSilent = 1e-3f;
constexpr std::size_t kFadeFrames = 128;

/// The peak of each whole 1 ms window of `samples` from `from` on.
std::vector<float> windowPeaks(const std::vector<float>& samples, std::size_t from)
{
    std::vector<float> peaks;
    for (std::size_t start = from; start + kWindow <= samples.size(); start += kWindow) {
        float peak = 0.0f;
        for (std::size_t i = start; i < start + kWindow; ++i) peak = std::max(peak, std::fabs(samples[i]));
        peaks.push_back(peak);
    }
    return peaks;
}

/// The largest difference between `played` from `at` and `file` from `from`, after a fade's length.
float largestDifference(const std::vector<float>& played, std::size_t at, const std::vector<float>& file,
                        std::size_t from, std::size_t count)
{
    float largest = 0.0f;
    for (std::size_t i = kFadeFrames; i < count; ++i) largest = std::max(largest, std::fabs(played[at + i] - file[from + i]));
    return largest;
}

struct StartCase {
    const char* name;
    float startSeconds;     // where the deck stands at Play
    double stoppedSeconds;  // rendered before Play
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class DeckStartRenderTest : public ::testing::TestWithParam<StartCase> {
protected:
    OfflineDeckChain chain;
};

TEST_P(DeckStartRenderTest, PlayFromAStoppedDeckFadesInOnceIntoTheFileFromWhereTheDeckStood)
{
    const StartCase c = GetParam();
    const std::vector<float> tone = qbtest::SignalProbe::sine(kToneHz, 10 * 44100, kAmplitude);
    // In the background with nothing playing the engine is stopped: the track loads meanwhile,
    // so the deck's chain first renders once the engine starts again.
    chain.controller->stopGraph();
    ASSERT_TRUE(chain.load(1, OfflineDeckChain::fileTrack(chain.writeTrack("tone.wav", tone))));
    Turntable& deck = chain.deck(1);
    chain.model->setValueForKeyPath(Value(0.0f), platform::KeyPath("mixer.masterCrossfade"));   // deck 1 heard
    if (c.startSeconds > 0.0f) deck.setStartPosition(c.startSeconds);
    chain.startRender();
    chain.render(c.stoppedSeconds);   // stopped: silence
    ASSERT_FALSE(deck.isPlaying());
    const auto playAt = std::size_t(std::lround(chain.renderedSeconds() * OfflineDeckChain::kSampleRateHz));
    deck.setIsPlaying(true);
    chain.render(0.5);
    const std::vector<std::vector<float>> played = chain.finishRender();
    ASSERT_EQ(played.size(), 4u);
    const auto from = std::size_t(std::lround(c.startSeconds * OfflineDeckChain::kSampleRateHz));

    for (std::size_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(::testing::Message() << "channel " << channel);
        const std::vector<float>& side = played[channel];
        EXPECT_EQ(qbtest::SignalProbe::peak(std::vector<float>(side.begin(), side.begin() + std::ptrdiff_t(playAt))), 0.0)
            << "heard before Play";
        const auto heard = std::find_if(side.begin() + std::ptrdiff_t(playAt), side.end(),
                                        [](float x) { return std::fabs(x) > kSilent; });
        ASSERT_NE(heard, side.end()) << "nothing heard after Play";
        const std::size_t first = std::size_t(heard - side.begin());
        // From the first heard sample on, the level rises to the tone's in one fade: no 1 ms
        // window after it is silent or falls back below a level already reached.
        const std::vector<float> peaks = windowPeaks(side, first);
        ASSERT_GT(peaks.size(), 200u);
        EXPECT_LT(peaks[0], 0.5f * kAmplitude) << "the first heard millisecond is not faded in";
        float reached = 0.0f;
        std::size_t faults = 0;
        for (std::size_t w = 0; w < peaks.size(); ++w) {
            if (peaks[w] <= kSilent || peaks[w] < 0.9f * reached) {
                if (faults++ == 0) ADD_FAILURE() << "the level fell to " << peaks[w] << " " << w << " ms after the first sound";
            }
            reached = std::max(reached, peaks[w]);
        }
        EXPECT_EQ(faults, 0u);
        EXPECT_NEAR(reached, kAmplitude, 0.02f);
        // What is heard is the file from where the deck stood: the fade begins at most a
        // fade's length before the first sample over the threshold.
        float closest = std::numeric_limits<float>::max();
        for (std::size_t at = std::max(playAt, first - std::min(first, kFadeFrames)); at <= first; ++at)
            closest = std::min(closest, largestDifference(side, at, tone, from, 4096));
        EXPECT_LT(closest, 0.01f);
    }
}

// The engine's first cycle comes either before Play or with it, as when Play is what starts it.
INSTANTIATE_TEST_SUITE_P(Table, DeckStartRenderTest,
                         ::testing::Values(StartCase{"AtTheStart", 0.0f, 0.2}, StartCase{"AfterAMove", 2.0f, 0.2},
                                           StartCase{"WithTheEnginesFirstCycle", 0.0f, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
