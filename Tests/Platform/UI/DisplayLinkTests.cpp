/*
 * Runs display links on the main run loop under a manual clock, so the tests step through time
 * with the driver instead of waiting for it. The fixture's link counts its frames and keeps their
 * stamps; a test adds it to the loop, lets the driver run for a while and compares the counts.
 * Rates depend on the device profile, which a test overrides before it makes its link. The last
 * tests check how a device setting's text gives that profile its frame rate.
 */
#include "Platform/UI/DisplayLink.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace displaylinktests {

using namespace std::chrono_literals;
using platform::DisplayLink;

platform::DeviceProfile screenOf(int framesPerSecond)
{
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    profile.maximumFramesPerSecond = framesPerSecond;
    return profile;
}

class DisplayLinkTest : public ::testing::Test {
protected:
    /// A link on the main loop that counts its frames and keeps their time stamps.
    platform::Ref<DisplayLink> countingLink()
    {
        // The callback writes to the fixture through `this`, so a link must not go on calling
        // after its test has ended.
        return DisplayLink::make([this](DisplayLink& link) {
            ++frames;
            stamps.push_back(link.timestamp());
        });
    }

    // Declared before the driver, whose initialiser uses it: members are initialised in the order
    // of their declaration.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver{platform::RunLoop::main(), clock};
    int frames = 0;
    std::vector<double> stamps;
};

struct RateCase {
    int screen;
    int preferred;
    double expected;
};

class DisplayLinkRateTest : public DisplayLinkTest, public ::testing::WithParamInterface<RateCase> {};

// The frames come at the screen's rate, or at a whole fraction of it near the one preferred.
TEST_P(DisplayLinkRateTest, FramesComeAtTheRateReadBack)
{
    // A named local, so the override lasts until the test ends and covers both the making of the
    // link and its run.
    const platform::DeviceProfileOverride screen(screenOf(GetParam().screen));
    const auto link = countingLink();
    link->setPreferredFramesPerSecond(GetParam().preferred);
    // A negative preference reads back as 0, which stands for the screen's own rate.
    EXPECT_EQ(link->preferredFramesPerSecond(), std::max(GetParam().preferred, 0));
    EXPECT_DOUBLE_EQ(link->framesPerSecond(), GetParam().expected);
    link->addToRunLoop(platform::RunLoop::main());
    driver.runFor(1s);
    // One frame of slack, since a frame may fall just on either edge of the second.
    EXPECT_NEAR(frames, GetParam().expected, 1.0);
    // Stops the test here if there are too few stamps, because the next line reads the first two.
    ASSERT_GE(stamps.size(), 2u);
    EXPECT_NEAR(stamps[1] - stamps[0], 1.0 / GetParam().expected, 1e-3);
    EXPECT_NEAR(link->targetTimestamp() - link->timestamp(), 1.0 / GetParam().expected, 1e-9);
    link->invalidate();
}

// A preference above the screen's rate is held to it: 120 on a 60 screen gives 60. On a 120
// screen, 50 lies equally far from 120 / 2 = 60 and 120 / 3 = 40, and the faster one is expected.
INSTANTIATE_TEST_SUITE_P(Rates, DisplayLinkRateTest,
                         ::testing::Values(RateCase{60, 0, 60.0}, RateCase{60, 30, 30.0}, RateCase{60, 15, 15.0},
                                           RateCase{60, 120, 60.0}, RateCase{60, -5, 60.0}, RateCase{120, 0, 120.0},
                                           RateCase{120, 30, 30.0}, RateCase{120, 50, 60.0}));

TEST_F(DisplayLinkTest, APausedLinkSkipsFramesAndTakesUpAgain)
{
    const platform::DeviceProfileOverride screen(screenOf(60));
    const auto link = countingLink();
    link->addToRunLoop(platform::RunLoop::main());
    driver.runFor(100ms);
    const int before = frames;
    // Without this, a link that never ran at all would pass the checks on pausing.
    EXPECT_GT(before, 0);
    link->setPaused(true);
    EXPECT_TRUE(link->isPaused());
    driver.runFor(500ms);
    EXPECT_EQ(frames, before);
    link->tick(clock->now());   // a paused link ignores a manual tick too
    EXPECT_EQ(frames, before);
    // The link is still on the loop, so clearing the pause is enough and it is not added again.
    link->setPaused(false);
    driver.runFor(100ms);
    EXPECT_GT(frames, before);
    link->invalidate();
}

TEST_F(DisplayLinkTest, AnInvalidatedLinkNeverCallsAgain)
{
    const auto link = countingLink();
    link->addToRunLoop(platform::RunLoop::main());
    driver.runFor(50ms);
    link->invalidate();
    const int before = frames;
    driver.runFor(500ms);
    // Invalidation is final: neither adding the link to the loop again nor a manual tick brings it
    // back.
    link->addToRunLoop(platform::RunLoop::main());
    link->tick(clock->now());
    driver.runFor(500ms);
    EXPECT_EQ(frames, before);
    EXPECT_FALSE(link->isValid());
}

TEST_F(DisplayLinkTest, ALinkItsOwnerLetGoStopsByItself)
{
    auto link = countingLink();
    link->addToRunLoop(platform::RunLoop::main());
    driver.runFor(50ms);
    const int before = frames;
    // Drops the test's only reference. The loop must not keep the link running on its own account.
    link = nullptr;
    driver.runFor(500ms);
    EXPECT_EQ(frames, before);
}

TEST_F(DisplayLinkTest, AManualTickCallsOneFrameStampedWithItsTime)
{
    const auto link = countingLink();
    // Set 250 ms ahead of the clock, so the stamp shows that the link takes the time it is given
    // and not the current one. The link was never added to a loop, and a manual tick does not need
    // one.
    const platform::MonotonicTime at = clock->now() + 250ms;
    link->tick(at);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(link->frameCount(), 1u);
    EXPECT_DOUBLE_EQ(link->timestamp(), std::chrono::duration<double>(at.time_since_epoch()).count());
}

TEST_F(DisplayLinkTest, TheCallbackMayInvalidateItsOwnLink)
{
    platform::Ref<DisplayLink> link;
    link = DisplayLink::make([&](DisplayLink& self) {
        ++frames;
        // Ends the link from inside its own callback, while the loop is still delivering that
        // frame; the rest of the 200 ms must bring no other.
        self.invalidate();
    });
    link->addToRunLoop(platform::RunLoop::main());
    driver.runFor(200ms);
    EXPECT_EQ(frames, 1);
}

struct FrameRateSettingCase {
    const char* setting;
    bool valid;
    int framesPerSecond;
};

class DeviceFrameRateSettingTest : public ::testing::TestWithParam<FrameRateSettingCase> {};

TEST_P(DeviceFrameRateSettingTest, TheSettingNamesTheScreensRate)
{
    const auto profile = platform::DeviceProfile::fromSetting(GetParam().setting);
    // Stops at a mismatch. For a refused setting the rate in the table is not looked at.
    ASSERT_EQ(bool(profile), GetParam().valid);
    if (profile) {
        EXPECT_EQ(profile->maximumFramesPerSecond, GetParam().framesPerSecond);
    }
}

// The rate follows a slash, after the bare name or after a size and scale, and is 60 when left
// out. A zero, a fraction or a word makes the whole setting invalid instead of falling back to 60.
INSTANTIATE_TEST_SUITE_P(Settings, DeviceFrameRateSettingTest,
                         ::testing::Values(FrameRateSettingCase{"tablet", true, 60},
                                           FrameRateSettingCase{"tablet/120", true, 120},
                                           FrameRateSettingCase{"tablet:1024x768@2/120", true, 120},
                                           FrameRateSettingCase{"phone:375x667@3/60", true, 60},
                                           FrameRateSettingCase{"tablet/0", false, 0},
                                           FrameRateSettingCase{"tablet/59.5", false, 0},
                                           FrameRateSettingCase{"tablet/fast", false, 0}));

}  // namespace displaylinktests
