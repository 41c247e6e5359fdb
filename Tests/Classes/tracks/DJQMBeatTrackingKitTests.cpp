/*
 * Checks that the beat tracking kit gives the same tempo, downbeat, beats and onsets whatever core
 * count the device profile reports, after a reset, and whether a tempo hint comes before or after
 * the first grid. A run makes a kit, usually under an overridden device profile, feeds it
 * generated audio in uneven blocks and gathers the outcome in a KitResult. Runs are compared with
 * each other exactly; only the checks against a known tempo allow a tolerance.
 */
#include "Classes/tracks/DJQMBeatTrackingKit.h"

#include "Support/AnalysisAudio.h"

#include "Platform/Foundation/DeviceProfileOverride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The generators are not told this rate, so their audio must already have it: 44100 Hz audio read
// at this rate would seem half as fast, and 123 beats per minute would come out as 61.5.
constexpr std::int32_t kRate = 22050;

// Only the core count departs from the desktop default, so no other profile setting can explain a
// difference between two runs.
platform::DeviceProfile deviceWithCores(unsigned cores)
{
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    profile.coreCount = cores;
    return profile;
}

struct KitResult {
    float tempo = 0.0f;
    std::int32_t firstDownbeat = -1;
    std::vector<std::int32_t> beats;
    std::vector<DJBeatTrackingKit::OnsetRecord> onsets;
};

std::unique_ptr<DJBeatTrackingKit> makeKit()
{
    // Starts at -1 so that the check below passes only if create sets it to 0.
    std::int32_t error = -1;
    auto kit = DJQMBeatTrackingKit::create(kRate, 2, 1, 30.0f, error);
    EXPECT_EQ(error, 0);
    return kit;
}

// Feeds `audio` in blocks of changing size, as a decoder's blocks may come.
void feed(DJBeatTrackingKit& kit, qbtest::PlanarAudio& audio)
{
    std::int64_t frame = 0;
    // The sizes run 1000, 7500, 7995, 2459 and so on: 1000 * 7 % 9001 + 500 is 7500. The remainder
    // lies between 0 and 9000, so later blocks ask for 500 to 9500 frames and never for none.
    for (std::uint32_t block = 1000; frame < audio.frames(); block = block * 7 % 9001 + 500) {
        std::uint32_t count = block;
        platform::AudioBuffers buffers = audio.buffersAt(frame, count);
        const float* channels[2] = {buffers.channel(0), buffers.channel(1)};
        kit.process(channels, static_cast<std::int32_t>(count));
        frame += count;
    }
}

KitResult resultOf(DJBeatTrackingKit& kit)
{
    KitResult result;
    // The flush follows the last block and precedes the reading of onsets and grid. EXPECT is used
    // because ASSERT returns without a value, which does not compile in a function that returns
    // one.
    EXPECT_EQ(kit.flush(1), 0);
    EXPECT_EQ(kit.onsets(result.onsets), 0);
    EXPECT_EQ(kit.computeGrid(0, false), 0);
    result.tempo = kit.overallTempo(0);
    result.firstDownbeat = kit.firstDownbeat(8, 0);
    for (std::int32_t i = 0; i < kit.beatCount(0); ++i) {
        DJBeatTrackingKit::BeatRecord record;
        EXPECT_EQ(kit.beatAtIndex(record, i, 0), 0);
        result.beats.push_back(record.position);
    }
    return result;
}

void expectSame(const KitResult& found, const KitResult& expected)
{
    EXPECT_EQ(found.tempo, expected.tempo);
    EXPECT_EQ(found.firstDownbeat, expected.firstDownbeat);
    EXPECT_EQ(found.beats, expected.beats);
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
    // indexing past the end of the found onsets.
    ASSERT_EQ(found.onsets.size(), expected.onsets.size());
    for (std::size_t i = 0; i < expected.onsets.size(); ++i) {
        EXPECT_EQ(found.onsets[i].position, expected.onsets[i].position) << i;
        EXPECT_EQ(found.onsets[i].transitionEnergy, expected.onsets[i].transitionEnergy) << i;
    }
}

// 50 s of drums: the detection values and onsets span several of the kit's stretches.
qbtest::PlanarAudio& drums()
{
    // Built on the first call and kept, so later callers feed the very same samples without
    // generating them again.
    static qbtest::PlanarAudio audio = qbtest::drumAudio(123.0, 50.0, 0.2);
    return audio;
}

KitResult onOneCore()
{
    // Declared before the kit, so the kit is destroyed while the override still stands, and the
    // override is gone once this function returns.
    const platform::DeviceProfileOverride device(deviceWithCores(1));
    auto kit = makeKit();
    feed(*kit, drums());
    return resultOf(*kit);
}

class DJQMBeatTrackingKitTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(DJQMBeatTrackingKitTest, WorkerThreadsChangeNothingInTheResult)
{
    const KitResult expected = onOneCore();
    // Pins the baseline first: two kits that both found nothing would also agree with each other.
    EXPECT_NEAR(expected.tempo, 123.0f, 0.05f);
    EXPECT_GT(expected.onsets.size(), 100u);

    const platform::DeviceProfileOverride device(deviceWithCores(GetParam()));
    auto kit = makeKit();
    feed(*kit, drums());
    expectSame(resultOf(*kit), expected);
}

// One core is left out because it is the baseline the others are compared with.
INSTANTIATE_TEST_SUITE_P(Cores, DJQMBeatTrackingKitTest, ::testing::Values(2u, 4u, 8u));

TEST(DJQMBeatTrackingKitTest, AKitResetHalfwayThroughATrackAnalysesTheNextAsANewOneWould)
{
    const KitResult expected = onOneCore();
    const platform::DeviceProfileOverride device(deviceWithCores(4));
    auto kit = makeKit();
    // A tempo of 97 differs from the drums' 123, and the reset comes without a flush, so anything
    // left over from this track could show in the next result.
    qbtest::PlanarAudio other = qbtest::drumAudio(97.0, 30.0);
    feed(*kit, other);
    kit->reset();
    feed(*kit, drums());
    expectSame(resultOf(*kit), expected);
}

// The tracker's periods without a hint are found while the onsets are picked; a hint given
// after that, or a second grid with another hint, must give what a kit hinted from the start gives.
TEST(DJQMBeatTrackingKitTest, AHintedGridIsTheSameWhetherOrNotAGridWithoutTheHintCameFirst)
{
    const platform::DeviceProfileOverride device(deviceWithCores(4));
    // Half the drums' 123, a tempo the kit does not choose unhinted.
    constexpr float kHint = 61.5f;
    auto hintedFirst = makeKit();
    feed(*hintedFirst, drums());
    hintedFirst->setTempoHint(kHint);
    const KitResult expected = resultOf(*hintedFirst);
    // Accepts 61 to 62, which shows that the hint took effect; otherwise the comparison below
    // could pass with the hint ignored.
    EXPECT_NEAR(expected.tempo, kHint, 0.5f);

    auto unhintedFirst = makeKit();
    feed(*unhintedFirst, drums());
    const KitResult unhinted = resultOf(*unhintedFirst);
    EXPECT_NEAR(unhinted.tempo, 123.0f, 0.05f);
    unhintedFirst->setTempoHint(kHint);
    // The second grid is computed with no new audio and no second flush, so it has to come from
    // what the kit kept.
    ASSERT_EQ(unhintedFirst->computeGrid(0, false), 0);
    EXPECT_EQ(unhintedFirst->overallTempo(0), expected.tempo);
    ASSERT_EQ(unhintedFirst->beatCount(0), static_cast<std::int32_t>(expected.beats.size()));
    for (std::int32_t i = 0; i < unhintedFirst->beatCount(0); ++i) {
        DJBeatTrackingKit::BeatRecord record;
        ASSERT_EQ(unhintedFirst->beatAtIndex(record, i, 0), 0);
        EXPECT_EQ(record.position, expected.beats[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(unhintedFirst->firstDownbeat(8, 0), expected.firstDownbeat);
}

// Hits at random times have no tempo: the kit gives none and no beats, but their onsets. With a
// tempo the user gave, the tracker follows the hits near it and the grid stays.
TEST(DJQMBeatTrackingKitTest, HitsAtRandomTimesGetNoTempoUnlessTheUserGaveOne)
{
    for (std::uint32_t seed : {3u, 11u}) {
        qbtest::PlanarAudio hits = qbtest::randomHitAudio(40.0, seed);
        auto kit = makeKit();
        feed(*kit, hits);
        const KitResult found = resultOf(*kit);
        EXPECT_EQ(found.tempo, 0.0f) << seed;
        EXPECT_TRUE(found.beats.empty()) << seed;
        EXPECT_GT(found.onsets.size(), 50u) << seed;

        kit->setTempoHint(100.0f);
        ASSERT_EQ(kit->computeGrid(0, false), 0);
        // Accepts 90 to 110. Over 40 s, 100 beats per minute make about 66 beats, hence the bound
        // of 60 below.
        EXPECT_NEAR(kit->overallTempo(0), 100.0f, 10.0f) << seed;
        EXPECT_GT(kit->beatCount(0), 60) << seed;
    }
}

}  // namespace
