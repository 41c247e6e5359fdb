/*
 * Checks the logo animation first as plain geometry, computed from logo size, screen, orientation
 * and the docked flag, and then as a run on a real window's layers. In the runs time comes from a
 * manual clock that the run loop driver moves, so the tests can stop at a chosen moment and read
 * what the layers show just then. The expected values follow one timeline: zoom in, hold, fade
 * out, removal of both layers.
 */
#include "Classes/iOS/screens/QBTControllerLogoAnimation.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using platform::InterfaceOrientation;
using platform::Point;
using platform::Rect;

// Unequal sides make a mix-up of the axes visible; the middle is (500, 300).
constexpr Rect kScreen{0, 0, 1000, 600};

// The logo starts at half size on the edge the orientation names and ends at full size in the
// middle; in the docked layout its sides swap, and a landscape screen there turns it upright.
TEST(QBTControllerLogoAnimationTest, TheLogoStartsOnTheOrientationsEdgeAndEndsInTheMiddle)
{
    // The width and height are those of the logo at its end, after any swap of sides; the start is
    // half of them. A turn of 1 or -1 is a quarter turn one way or the other, 0 is none.
    struct Case {
        std::string name;
        InterfaceOrientation orientation;
        bool docked;
        Point start;
        double width, height;
        double turn;   // the sine of the rotation
    };
    // The logo is 200 by 100. For the unknown orientation the half-size frame, 100 by 50, lies at
    // the origin, which puts its centre at (50, 25).
    const Case cases[] = {
        {"portrait: the bottom edge", InterfaceOrientation::portrait, false, {500, 600}, 200, 100, 0},
        {"upside down: the top edge", InterfaceOrientation::portraitUpsideDown, false, {500, 0}, 200, 100, 0},
        {"landscape right: the right edge", InterfaceOrientation::landscapeRight, false, {1000, 300}, 200, 100, 0},
        {"landscape left: the left edge", InterfaceOrientation::landscapeLeft, false, {0, 300}, 200, 100, 0},
        {"unknown: where the half-size frame puts it", InterfaceOrientation::unknown, false, {50, 25}, 200, 100, 0},
        {"docked upside down: swapped, not turned", InterfaceOrientation::portraitUpsideDown, true, {500, 0}, 100, 200, 0},
        {"docked landscape left: turned back a quarter", InterfaceOrientation::landscapeLeft, true, {0, 300}, 100, 200, -1},
        {"docked landscape right: turned on a quarter", InterfaceOrientation::landscapeRight, true, {1000, 300}, 100, 200, 1},
    };
    for (const Case& each : cases) {
        const auto geometry = QBTControllerLogoAnimation::geometry({200, 100}, kScreen, each.orientation, each.docked);
        // Undocked this is 100 by 50 at the start and {400, 250, 200, 100} at the end; with
        // swapped sides it is 50 by 100 and {450, 200, 100, 200}.
        EXPECT_EQ(geometry.startBounds, (Rect{0, 0, each.width / 2, each.height / 2})) << each.name;
        EXPECT_NEAR(geometry.startPosition.x, each.start.x, 1e-9) << each.name;
        EXPECT_NEAR(geometry.startPosition.y, each.start.y, 1e-9) << each.name;
        EXPECT_EQ(geometry.endFrame, (Rect{500 - each.width / 2, 300 - each.height / 2, each.width, each.height})) << each.name;
        EXPECT_NEAR(geometry.transform.b, each.turn, 1e-9) << each.name;
        // The sine alone can't tell no turn from a half turn; the cosine, 1 or 0 here, can.
        EXPECT_NEAR(geometry.transform.a, each.turn == 0 ? 1.0 : 0.0, 1e-9) << each.name;
    }
}

class QBTControllerLogoAnimationRunTest : public ::testing::Test {
protected:
    // The driver is built from the clock, which works because the clock is declared, and so
    // initialized, before it.
    QBTControllerLogoAnimationRunTest() : driver(platform::RunLoop::main(), clock)
    {
        window->setFrame(kScreen);
        window->drawFrame();
    }
    // Reads the value as animated at the clock's present time, not the one set on the layer.
    double opacity(const platform::Layer& layer) const { return layer.presentation(clock->now()).opacity; }
    Rect bounds(const platform::Layer& layer) const { return layer.presentation(clock->now()).bounds; }
    /// Moves the clock on in small steps until `condition` holds, at most `limit`.
    bool stepUntil(const std::function<bool()>& condition, platform::Duration limit)
    {
        // The condition is tested before the limit, so one that holds already costs no time and
        // one met by the last step still counts.
        const platform::MonotonicTime end = clock->now() + limit;
        while (!condition()) {
            if (clock->now() >= end) return false;
            driver.runFor(10ms);
        }
        return true;
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver;
    platform::Ref<platform::Window> window = platform::make<platform::Window>();
    platform::Ref<platform::Image> logo = platform::Image::filled(200, 100, 0xFFE04020);
};

// The backdrop darkens in 0.6 s while the logo grows for 1 s, both slow at their ends; it stays
// 0.8 s, then the logo fades in 0.4 s and the backdrop in 0.6 s, and both layers go.
TEST_F(QBTControllerLogoAnimationRunTest, TheLogoZoomsInOverTheDimmedScreenStaysAndFadesOutWithItsBackdrop)
{
    const auto layers = QBTControllerLogoAnimation::run(logo, *window->layer(), InterfaceOrientation::landscapeLeft, false);
    const auto& sublayers = window->layer()->sublayers();
    // Guards the index size() - 2 below; the window may have sublayers of its own beneath these
    // two.
    ASSERT_GE(sublayers.size(), 2u);
    EXPECT_EQ(sublayers[sublayers.size() - 2], layers.backdrop);
    EXPECT_EQ(sublayers.back(), layers.logo) << "the logo over its backdrop, over everything else";
    EXPECT_EQ(layers.backdrop->frame(), kScreen);
    EXPECT_NEAR(layers.backdrop->backgroundColor()->alpha(), 0.7, 1e-9);
    EXPECT_NEAR(opacity(*layers.backdrop), 0.0, 1e-9);
    EXPECT_NEAR(opacity(*layers.logo), 0.0, 1e-9);
    EXPECT_EQ(bounds(*layers.logo).size(), (platform::Size{100, 50}));

    // 0.3 s is half of the backdrop's 0.6 s, and an easing that is alike at both ends is at one
    // half there.
    driver.runFor(300ms);
    EXPECT_NEAR(opacity(*layers.backdrop), 0.5, 0.05);
    // At 0.5 s the logo is halfway between widths 100 and 200, so 150. The backdrop is at 0.5 /
    // 0.6 = 0.83 of its time; easing has it at about 0.93 already.
    driver.runFor(200ms);
    EXPECT_NEAR(opacity(*layers.logo), 0.5, 0.05);
    EXPECT_NEAR(bounds(*layers.logo).width, 150, 8);
    EXPECT_NEAR(opacity(*layers.backdrop), 0.93, 0.05);
    // Now 1.05 s, just past the zoom, so the layer's own frame must be the final one.
    driver.runFor(550ms);
    EXPECT_EQ(layers.logo->frame(), (Rect{400, 250, 200, 100}));
    EXPECT_FALSE(layers.logo->hasAnimations());
    EXPECT_NEAR(opacity(*layers.backdrop), 1.0, 1e-9);

    // Held: nothing moves for 0.8 s.
    driver.runFor(700ms);
    EXPECT_FALSE(layers.logo->hasAnimations());
    EXPECT_NEAR(opacity(*layers.logo), 1.0, 1e-9);
    // 1.75 s have passed and the hold ends near 1.8 s; small steps stop close to the start of the
    // fade, so the next times can be counted from there.
    ASSERT_TRUE(stepUntil([&] { return layers.logo->hasAnimations(); }, 1s));
    // 0.2 s is half of the logo's fade but a third of the backdrop's, which has lost only about
    // 0.26 by then.
    driver.runFor(200ms);
    EXPECT_NEAR(opacity(*layers.logo), 0.5, 0.08);
    EXPECT_NEAR(opacity(*layers.backdrop), 0.74, 0.08);
    EXPECT_EQ(layers.logo->superlayer(), window->layer());
    // 0.65 s after the fade began both fades are over; running until idle lets the removal happen.
    driver.runFor(450ms);
    driver.runUntilIdle();
    EXPECT_FALSE(layers.logo->superlayer());
    EXPECT_FALSE(layers.backdrop->superlayer());
}

// Two logos at once each keep and remove their own layers; on a phone a logo is half its size.
TEST_F(QBTControllerLogoAnimationRunTest, OverlappingRunsEachRemoveTheirOwnLayersAndAPhoneShowsHalfTheLogo)
{
    // Counted first because the window may have sublayers already; the checks below are relative
    // to it.
    const std::size_t before = window->layer()->sublayers().size();
    const auto first = QBTControllerLogoAnimation::run(logo, *window->layer(), InterfaceOrientation::portrait, false);
    driver.runFor(500ms);
    platform::DeviceProfile phone = platform::DeviceProfile::desktopDefault();
    phone.idiom = platform::DeviceProfile::Idiom::phone;
    // Set up after the first run has started, so the second is the one that shows the phone's
    // size. It stays in force to the end of the test.
    const platform::DeviceProfileOverride onPhone(phone);
    const auto second = QBTControllerLogoAnimation::run(logo, *window->layer(), InterfaceOrientation::portrait, false);
    EXPECT_EQ(window->layer()->sublayers().size(), before + 4);
    driver.runFor(1100ms);
    // 1.1 s into the second run its zoom is over and it is held: 100 by 50 around (500, 300)
    // starts at (450, 275).
    EXPECT_EQ(second.logo->frame(), (Rect{450, 275, 100, 50}));
    ASSERT_TRUE(stepUntil([&] { return !first.logo->superlayer(); }, 3s));
    EXPECT_EQ(second.logo->superlayer(), window->layer()) << "the later run still shows";
    ASSERT_TRUE(stepUntil([&] { return !second.logo->superlayer(); }, 3s));
    // Being back at the first count shows that the backdrops went as well as the logos.
    EXPECT_EQ(window->layer()->sublayers().size(), before);
}

}  // namespace
