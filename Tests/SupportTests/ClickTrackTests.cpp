/*
 * Checks ClickTrack both ways: clicks rendered at known times must be found again at those times,
 * and the largest distance between a leader's and a follower's onsets must come out as worked out
 * by hand. Two tables feed the parameterised tests, and one plain test looks at the samples of a
 * single click.
 */
#include "Support/ClickTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using qbtest::ClickTrack;

// One frame in seconds, the tolerance for a found onset.
constexpr double kFrame = 1.0 / ClickTrack::kSampleRateHz;

struct OnsetCase {
    const char* label;
    std::vector<double> beats;
    float amplitude;
    std::vector<double> found;   // the onsets expected back
};

class ClickTrackOnsetTest : public ::testing::TestWithParam<OnsetCase> {};

TEST_P(ClickTrackOnsetTest, FindsEachClickWithinAFrameOfItsBeat)
{
    const OnsetCase& c = GetParam();
    const std::vector<double> onsets = ClickTrack::onsets(ClickTrack::render(c.beats, 44100 * 3, c.amplitude));
    // An assertion, since the loop below indexes `found` by the onsets' count.
    ASSERT_EQ(onsets.size(), c.found.size()) << ::testing::PrintToString(onsets);
    for (std::size_t i = 0; i < onsets.size(); ++i) EXPECT_NEAR(onsets[i], c.found[i], kFrame) << "click " << i;
}

// The beat 0.25 + kFrame / 3 lies at frame 11025.33, between two samples. The one at 2.999 s
// starts near frame 132256 of 132300, so only some 44 frames are left for it.
INSTANTIATE_TEST_SUITE_P(
    Table, ClickTrackOnsetTest,
    ::testing::Values(OnsetCase{"onFrames", {0.0, 0.5, 1.0}, 0.5f, {0.0, 0.5, 1.0}},
                      OnsetCase{"betweenFrames", {0.25 + kFrame / 3.0, 1.75 + kFrame * 0.8}, 0.5f,
                                {0.25 + kFrame / 3.0, 1.75 + kFrame * 0.8}},
                      // A click inside the quiet span after another is the same event.
                      OnsetCase{"tooCloseCountsOnce", {1.0, 1.02}, 0.5f, {1.0}},
                      OnsetCase{"quieterThanTheThreshold", {0.5, 1.5}, 0.05f, {}},
                      OnsetCase{"cutAtTheEnd", {2.999}, 0.5f, {2.999}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ClickTrackTest, AClickEndsWithinItsLength)
{
    const std::vector<float> samples = ClickTrack::render({0.1}, 44100);
    // The cast rounds down, so one is added to start past the click's last frame.
    const auto end = static_cast<std::size_t>((0.1 + ClickTrack::kClickSeconds) * ClickTrack::kSampleRateHz) + 1;
    for (std::size_t i = end; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0.0f) << "frame " << i;
    // 0.1 s is frame 4410; the render call names no amplitude, so 0.5 is the default.
    EXPECT_NEAR(samples[4410], 0.5f, 1e-6f);   // full level on the beat
}

struct DistanceCase {
    const char* label;
    std::vector<double> leader;
    std::vector<double> follower;
    double from;
    double to;
    double largest;
};

class ClickTrackDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(ClickTrackDistanceTest, MeasuresTheWorstLeaderOnsetInTheSpan)
{
    const DistanceCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ClickTrack::largestDistance(c.leader, c.follower, c.from, c.to), c.largest);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// In "aMissingClick" the leader's 2.0 has 1.0 and 3.0 as its nearest followers, so the result is
// 1.0. In "spanEndExcluded" the leader at 2.0 sits on the span's end and is left out; counted, it
// would give 0.4. No follower at all means infinity, but no leader in the span means 0.
// "followerLate" writes its result as a subtraction to get the same rounding.
INSTANTIATE_TEST_SUITE_P(
    Table, ClickTrackDistanceTest,
    ::testing::Values(DistanceCase{"followerLate", {1.0, 2.0, 3.0}, {1.0005, 2.0002, 3.0009}, 0.0, 10.0, 3.0009 - 3.0},
                      DistanceCase{"followerEarlyIsNearer", {1.0, 2.0}, {0.999, 1.5, 1.9996}, 0.0, 10.0, 0.001},
                      DistanceCase{"onlyTheSpanCounts", {1.0, 2.0, 3.0}, {1.3, 2.0, 3.0}, 1.5, 10.0, 0.0},
                      DistanceCase{"spanEndExcluded", {1.0, 2.0}, {1.0, 2.4}, 0.0, 2.0, 0.0},
                      DistanceCase{"aMissingClick", {1.0, 2.0, 3.0}, {1.0, 3.0}, 0.0, 10.0, 1.0},
                      DistanceCase{"noFollower", {1.0}, {}, 0.0, 10.0, kInfinity},
                      DistanceCase{"noLeaderInTheSpan", {1.0}, {}, 2.0, 10.0, 0.0}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
