/*
 * Covers the video side of a mixer: a transition made once, two overlays with a derived active
 * flag, and the screen flags. The overlay test runs once for text and once for image, working
 * purely through keys, so both overlays must follow the same rule. Its observer records every
 * notice of the active flag while the effect and the assignment are written in turn.
 */
#include "Classes/core/MixerVideo.h"

#include "Classes/core/VideoTransition.h"
#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

TEST(MixerVideoTest, TransitionIsMadeOnceWithTypeZero)
{
    const auto video = platform::make<MixerVideo>();
    const platform::Ref<VideoTransition> transition = video->transition();
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->type(), 0);
    EXPECT_EQ(video->transition(), transition);
    // Writing through the path must change the transition already held, not a new one.
    video->setValueForKeyPath(Value(4), platform::KeyPath("transition.type"));
    EXPECT_EQ(transition->type(), 4);
}

// Which overlay: the text or the image effect, through its keys.
struct OverlayCase {
    // Becomes the test name's suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    const char* effectKey;
    const char* assignmentKey;
    const char* activeKey;
};
class MixerVideoOverlayTest : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(MixerVideoOverlayTest, ActiveOnlyWhenSetAndAssigned)
{
    const OverlayCase& c = GetParam();
    const auto video = platform::make<MixerVideo>();
    std::vector<bool> seen;
    const platform::Observation observation = video->observe(
        platform::KeyPath(c.activeKey), platform::Observe::newValue,
        [&](const platform::Change& change) { seen.push_back(change.newValue.toBool()); });

    // A plain object is enough as the effect: the flag depends on one being set, not on its kind.
    video->setValueForKey(Value(platform::make<platform::Object>()), platform::Key(c.effectKey));
    EXPECT_FALSE(video->valueForKey(platform::Key(c.activeKey)).toBool());   // assignment still 0
    video->setValueForKey(Value(2), platform::Key(c.assignmentKey));
    EXPECT_TRUE(video->valueForKey(platform::Key(c.activeKey)).toBool());
    // The assignment stays at 2, so clearing the effect alone has to turn the flag off.
    video->setValueForKey(Value(), platform::Key(c.effectKey));
    EXPECT_FALSE(video->valueForKey(platform::Key(c.activeKey)).toBool());
    // Three writes give three notices. The first reports false although the flag was false before,
    // so a notice follows a write to either input, even when the result stays the same.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

INSTANTIATE_TEST_SUITE_P(Table, MixerVideoOverlayTest,
                         ::testing::Values(OverlayCase{"text", "textEffect", "textEffectAssignment", "textEffectActive"},
                                           OverlayCase{"image", "imageEffect", "imageEffectAssignment", "imageEffectActive"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MixerVideoTest, ScreenFlagsAnswerKeyValueCoding)
{
    const auto video = platform::make<MixerVideo>();
    EXPECT_FALSE(video->mirrorOnSecondScreen());
    EXPECT_FALSE(video->showFullScreen());
    video->setValueForKey(Value(true), MixerVideo::kMirrorOnSecondScreen);
    video->setValueForKey(Value(true), MixerVideo::kShowFullScreen);
    EXPECT_TRUE(video->mirrorOnSecondScreen());
    EXPECT_TRUE(video->valueForKey(MixerVideo::kShowFullScreen).toBool());
}

}  // namespace
