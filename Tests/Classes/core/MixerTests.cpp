/*
 * Checks how a mixer combines channel faders with the crossfader, and how it keeps its cueing,
 * assignment and video state consistent. Most tests write through setters and read back through
 * getters, keys or observers, so both the stored value and its notice are covered. The
 * parameterized suites hold the numeric tables for side gain and headphone mix. One test also
 * changes the process-wide defaults and has to restore them.
 */
#include "Classes/core/Mixer.h"

#include "Classes/core/MixerVideo.h"
#include "Classes/core/VideoTransition.h"
#include "Classes/core/Effect.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct AudibleCase {
    std::int32_t style;
    float crossfade;
    std::int32_t assignment;
    float fader;
    float expected;
};
class MixerAudibleVolumeTest : public ::testing::TestWithParam<AudibleCase> {};

TEST_P(MixerAudibleVolumeTest, IsTheFaderTimesItsSideGain)
{
    const AudibleCase& c = GetParam();
    auto mixer = platform::make<Mixer>();
    mixer->setMasterCrossfadeStyle(c.style);
    mixer->setMasterCrossfade(c.crossfade);
    // The assignment comes first and the channel second; here both may be 1, so swapped arguments
    // would go unnoticed in some rows.
    mixer->setCrossfadeAssignment(c.assignment, 1);
    mixer->volumeEffectForChannel(1)->setCurrentValue(c.fader);
    EXPECT_NEAR(mixer->audibleVolumeForChannel(1), c.expected, 1e-6);
    // The numbered key has to give the same product as the method, since observers read the volume
    // by key.
    EXPECT_NEAR(mixer->valueForKey(platform::Key("audibleVolume1")).toFloat(), c.expected, 1e-6);
}

// Expected is fader times gain. With style 1 at 0.75, side 1 has gain 0.5, so 0.8 becomes 0.4,
// while side 2 and the unassigned channel keep 0.8. With style 0 the gain is linear: side 1 is
// silent at 1.0, and side 2 at 0.25 has gain 0.25.
INSTANTIATE_TEST_SUITE_P(Table, MixerAudibleVolumeTest,
                         ::testing::Values(AudibleCase{1, 0.75f, 1, 0.8f, 0.4f}, AudibleCase{1, 0.75f, 0, 0.8f, 0.8f},
                                           AudibleCase{1, 0.75f, 2, 0.8f, 0.8f}, AudibleCase{0, 1.0f, 1, 1.0f, 0.0f},
                                           AudibleCase{0, 0.25f, 2, 1.0f, 0.25f}));

TEST(MixerTest, StartsWithTheFactoryState)
{
    auto mixer = platform::make<Mixer>();
    EXPECT_FLOAT_EQ(mixer->masterCrossfade(), 0.5f);
    EXPECT_EQ(mixer->masterCrossfadeStyle(), 1);
    EXPECT_TRUE(mixer->isDefaultTwoDeckCrossfadeAssignment());
    EXPECT_TRUE(mixer->isModeInternalAndDefaultCrossfadeAssignment());
    EXPECT_EQ(mixer->masterCrossfadeEffect()->name(), "Crossfade");
    EXPECT_EQ(mixer->volumeEffectForChannel(2)->name(), "Volume");
    // Asking for a channel without a volume effect gives null from the method and an empty value
    // from the key.
    EXPECT_EQ(mixer->volumeEffectForChannel(3), nullptr);
    EXPECT_TRUE(mixer->valueForKey(platform::Key("volumeEffectChannel4")).isNoneOrNull());
}

TEST(MixerTest, ChannelsThreeAndFourIgnoreAssignments)
{
    auto mixer = platform::make<Mixer>();
    // Assignment 2 for channel 3: the write is dropped, and both the getter and the key still
    // answer 0.
    mixer->setCrossfadeAssignment(2, 3);
    EXPECT_EQ(mixer->crossfadeAssignmentForChannel(3), 0);
    EXPECT_EQ(mixer->valueForKey(platform::Key("crossfadeAssignment3")).toInt(), 0);
}

TEST(MixerTest, AssignmentIsAnnouncedOnlyWhenItChanges)
{
    auto mixer = platform::make<Mixer>();
    int notices = 0;
    int defaultNotices = 0;
    auto token = mixer->observe("crossfadeAssignment1", platform::Observe::newValue,
                                [&](const platform::Change&) { ++notices; });
    auto derived = mixer->observe("isDefaultTwoDeckCrossfadeAssignment", platform::Observe::newValue,
                                  [&](const platform::Change&) { ++defaultNotices; });
    // Channel 1 already starts on side 1, so this write changes nothing and sends no notice. The
    // next one moves it to side 2, which also changes the derived default flag, hence one notice
    // on each key.
    mixer->setCrossfadeAssignment(1, 1);
    EXPECT_EQ(notices, 0);
    mixer->setCrossfadeAssignment(2, 1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(defaultNotices, 1);
    EXPECT_FALSE(mixer->isDefaultTwoDeckCrossfadeAssignment());
    mixer->resetDefaultCrossfadeAssignment();
    EXPECT_TRUE(mixer->isDefaultTwoDeckCrossfadeAssignment());
}

TEST(MixerTest, PrecueingIsVisibleOnlyWhileACueOutputExists)
{
    auto mixer = platform::make<Mixer>();
    std::vector<bool> seen;
    auto token = mixer->observe("isPrecueing1", platform::Observe::newValue,
                                [&](const platform::Change& change) { seen.push_back(change.newValue.toBool()); });
    // The request is stored but reads as false while no cue output exists. Making cueing possible
    // then reveals it without a second request, and observers of the channel key must hear of that
    // too.
    mixer->setIsPrecueing(true, 1);
    EXPECT_FALSE(mixer->isPrecueingOnChannel(1));
    mixer->setPreCueingPossible(true);
    EXPECT_TRUE(mixer->isPrecueingOnChannel(1));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back());
}

TEST(MixerTest, PrecueChoicesKeepTheCueCrossfadeConsistent)
{
    auto mixer = platform::make<Mixer>();
    mixer->setPreCueingPossible(true);
    mixer->setIsPrecueing(true, 1);
    // The cue crossfade follows the choices: channel 1 alone gives 0, both give 0.5, channel 2
    // alone gives 1.
    EXPECT_FLOAT_EQ(mixer->preCueCrossfade(), 0.0f);
    mixer->setIsPrecueing(true, 2);
    EXPECT_FLOAT_EQ(mixer->preCueCrossfade(), 0.5f);
    mixer->setIsPrecueing(false, 1);
    EXPECT_FLOAT_EQ(mixer->preCueCrossfade(), 1.0f);
    EXPECT_TRUE(mixer->isPrecueingOnChannel(2));
    // The link also works backwards: an end position picks its one channel and drops the other.
    mixer->setPreCueCrossfade(0.0f);
    EXPECT_TRUE(mixer->isPrecueingOnChannel(1));
    EXPECT_FALSE(mixer->isPrecueingOnChannel(2));
    // A position between the ends is kept as given, not snapped to 0, 0.5 or 1.
    mixer->setPreCueCrossfade(0.3f);
    EXPECT_FLOAT_EQ(mixer->preCueCrossfade(), 0.3f);
    EXPECT_TRUE(mixer->isPrecueingOnChannel(1));
}

struct MixCase {
    float mix;
    bool cue, middle, isMix;
};
class MixerPreCueMixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixerPreCueMixTest, NamesTheHeadphoneMix)
{
    auto mixer = platform::make<Mixer>();
    mixer->setPreCueMix(GetParam().mix);
    EXPECT_EQ(mixer->preCueMixIsCue(), GetParam().cue);
    EXPECT_EQ(mixer->preCueMixIsMiddle(), GetParam().middle);
    EXPECT_EQ(mixer->preCueMixIsMix(), GetParam().isMix);
}

// The ends are named cue and mix. The middle has some tolerance, as 0.45 still counts, but 0.4 and
// 0.6 lie outside it and get no name at all.
INSTANTIATE_TEST_SUITE_P(Table, MixerPreCueMixTest,
                         ::testing::Values(MixCase{0.0f, true, false, false}, MixCase{0.4f, false, false, false},
                                           MixCase{0.45f, false, true, false}, MixCase{0.6f, false, false, false},
                                           MixCase{1.0f, false, false, true}));

TEST(MixerTest, CrossfaderStaysInRangeAndDrivesTheVideoCrossfaderUnlessSeparate)
{
    auto& defaults = platform::Defaults::standard();
    // The defaults are shared by the whole process, so a value left by an earlier test would
    // decide the outcome here.
    defaults.removeObjectForKey("VJVideoCrossfadeModeSeparate");
    auto mixer = platform::make<Mixer>();
    // 1.2 is clamped to 1.0, and the video crossfader receives the clamped value.
    mixer->setMasterCrossfade(1.2f);
    EXPECT_FLOAT_EQ(mixer->masterCrossfade(), 1.0f);
    EXPECT_FLOAT_EQ(mixer->masterVideoCrossfade(), 1.0f);
    // The same mixer obeys a flag set after it was made: the audio side moves to 0.2 while the
    // video side stays at 1.0.
    defaults.setBoolForKey(true, "VJVideoCrossfadeModeSeparate");
    mixer->setMasterCrossfade(0.2f);
    EXPECT_FLOAT_EQ(mixer->masterCrossfade(), 0.2f);
    EXPECT_FLOAT_EQ(mixer->masterVideoCrossfade(), 1.0f);
    // Removed again for later tests; the checks above are EXPECTs, so a failing one still lets
    // this line run.
    defaults.removeObjectForKey("VJVideoCrossfadeModeSeparate");
}

TEST(MixerTest, AudibleVolumeIsAnnouncedWhenTheFaderMoves)
{
    auto mixer = platform::make<Mixer>();
    std::vector<float> seen;
    auto token = mixer->observe("audibleVolume2", platform::Observe::newValue,
                                [&](const platform::Change& change) { seen.push_back(change.newValue.toFloat()); });
    // At crossfade 0.5 style 1 leaves the channel at full gain, so the fader gives 0.5. Style 0
    // halves it at the same position, giving 0.25. Both changes have to announce the derived key,
    // although neither writes it directly.
    mixer->volumeEffectForChannel(2)->setCurrentValue(0.5f);
    mixer->setMasterCrossfadeStyle(0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.5f);
    EXPECT_FLOAT_EQ(seen[1], 0.25f);
}

TEST(MixerTest, VideoStateIsMadeOnFirstUseAndKept)
{
    auto mixer = platform::make<Mixer>();
    const platform::Ref<MixerVideo> video = mixer->video();
    ASSERT_TRUE(video);
    EXPECT_EQ(mixer->video(), video);
    EXPECT_EQ(video->transition()->type(), 0);   // the mixer touches none of its fields
    EXPECT_FALSE(video->mirrorOnSecondScreen());
    // The write goes by path through the mixer, yet shows on the object fetched earlier, which
    // proves that the path reaches the same instance.
    mixer->setValueForKeyPath(platform::Value(6), platform::KeyPath("video.transition.type"));
    EXPECT_EQ(video->transition()->type(), 6);
    EXPECT_EQ(mixer->valueForKey(Mixer::kVideo).asObject(), video.get());
}

}  // namespace
