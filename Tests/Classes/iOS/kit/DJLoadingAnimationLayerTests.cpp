/*
 * Checks a spinner layer that starts turning when it is shown and stops when it is hidden. The
 * fixture puts it hidden into a window and draws once, so that later draw counts begin from a
 * settled state. The turning itself runs on the main loop, which the cases pump for a while to let
 * steps happen or to prove that none do.
 */
#include "Classes/iOS/kit/DJLoadingAnimationLayer.h"

#include "Support/MainLoopWaiter.h"

#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using platform::make;
using platform::Rect;

// Reads the angle back from the matrix. atan2 answers between -180 and 180, so step 13, which is
// 195 degrees, comes out as -165 and is lifted by 360. The -0.5 margin keeps a rounding error just
// below zero from turning into almost 360.
double turnedDegrees(const platform::Layer& layer)
{
    const platform::AffineTransform t = layer.transform();
    const double degrees = std::atan2(t.b, t.a) * 180.0 / std::numbers::pi;
    return degrees < -0.5 ? degrees + 360.0 : degrees;
}

class DJLoadingAnimationLayerTest : public ::testing::Test {
protected:
    DJLoadingAnimationLayerTest()
    {
        spinner->setFrame({10, 10, 40, 40});
        spinner->setHidden(true);
        window->layer()->addSublayer(spinner);
        window->drawFrame();
    }
    std::uint64_t contentDraws()
    {
        // The frame is drawn before the counter is read, so that work still pending is included in
        // the count.
        window->drawFrame();
        return window->statistics().contentDraws;
    }

    platform::Ref<platform::Window> window = make<platform::Window>(Rect{0, 0, 60, 60});
    platform::Ref<DJLoadingAnimationLayer> spinner = make<DJLoadingAnimationLayer>();
};

TEST_F(DJLoadingAnimationLayerTest, ShownItStartsAtStep13AndTurnsAfterDrawingOnce)
{
    const std::uint64_t before = contentDraws();
    spinner->setHidden(false);
    EXPECT_TRUE(spinner->isRunning());
    EXPECT_EQ(spinner->position(), 13);
    EXPECT_NEAR(turnedDegrees(*spinner), 13 * 15.0, 1e-9);
    EXPECT_EQ(contentDraws(), before + 1);

    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return spinner->position() >= 15; }));
    EXPECT_NEAR(turnedDegrees(*spinner), spinner->position() * 15.0, 1e-9);
    EXPECT_EQ(contentDraws(), before + 1);   // turning the layer draws nothing anew

    const auto timer = platform::Timer::make(std::chrono::seconds(1), platform::Repeats::no, [](platform::Timer&) {});
    // Steps the layer by hand through one full turn of 24 * 15 = 360 degrees. The check below
    // compares the angle with position * 15, which holds only if the position itself returns to
    // the range 0 to 23.
    for (int step = 0; step < 24; ++step) spinner->advancePosition(*timer, {});
    EXPECT_NEAR(turnedDegrees(*spinner), spinner->position() * 15.0, 1e-9);   // wraps after 24 steps

    spinner->setHidden(true);
    EXPECT_FALSE(spinner->isRunning());
    spinner->setHidden(true);
    EXPECT_FALSE(spinner->isRunning());
    const std::int32_t stopped = spinner->position();
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(spinner->position(), stopped);

    spinner->setHidden(false);   // shown again: from step 13, not drawn again
    EXPECT_EQ(spinner->position(), 13);
    EXPECT_EQ(contentDraws(), before + 1);
}

TEST_F(DJLoadingAnimationLayerTest, AGoneLayerTakesItsTurningWithIt)
{
    spinner->setHidden(false);
    const platform::Weak<DJLoadingAnimationLayer> weak(spinner.get());
    spinner->removeFromSuperlayer();
    // With the superlayer's and the fixture's references gone, the weak one must be empty: a
    // running animation that held the layer strongly would keep it alive here.
    spinner = nullptr;
    EXPECT_EQ(weak.lock(), nullptr);
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100));   // fires into nothing
}

}  // namespace
