/*
 * Runs the static DJTSliderConfiguration functions on sliders and checks the frame, transform,
 * track images and knob images they leave behind. One test walks a table in which each case
 * carries its own configure function and gets a fresh slider. The other checks which state each
 * knob image lands in, and how the height behaves with and without a knob.
 */
#include "Classes/iOS/kit/DJTSliderConfiguration.h"

#include "Platform/UI/Image.h"
#include "Platform/UI/Slider.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

using platform::AffineTransform;
using platform::Image;
using platform::make;
using platform::Rect;
using platform::Slider;
namespace State = platform::ControlState;

// The track counts as hidden only if both sides hold an empty image in both states. A null image
// gives false, so a missing image is not mistaken for an empty one.
bool showsNoTrack(const Slider& slider)
{
    for (const auto state : {State::normal, State::highlighted}) {
        const auto minimum = slider.minimumTrackImageForState(state);
        const auto maximum = slider.maximumTrackImageForState(state);
        if (!minimum || !minimum->isEmpty() || !maximum || !maximum->isEmpty()) return false;
    }
    return true;
}

TEST(DJTSliderConfigurationTest, FramesKeepTheCentreAndTurnVerticalSliders)
{
    const auto inactive = Image::filled(24, 30, 0xFF00FF00);
    const auto active = Image::filled(24, 30, 0xFFFF0000);
    struct Case {
        const char* name;
        Rect frame;
        std::function<void(Slider&)> configure;
        Rect expected;
        bool trackless;
        bool upright;
    };
    // The vertical cases pass {20, 100} as seen on screen, and the slider gets it swapped to 100
    // by 20. Centre (10, 50) moves 5 points up to (10, 45), so the frame starts at x = 10 - 50 =
    // -40 and y = 45 - 10 = 35.
    const Case cases[] = {
        {"height from the knob", {10, 10, 100, 20},
         [&](Slider& slider) { DJTSliderConfiguration::configureWithKnobImages(slider, inactive, active, true); },
         {10, 5, 100, 30}, true, false},
        {"knob without height", {10, 10, 100, 20},
         [&](Slider& slider) { DJTSliderConfiguration::configureWithKnobImages(slider, inactive, active, false); },
         {10, 10, 100, 20}, true, false},
        // Centre (50, 20), 5 points up, half-points rounded up and away from zero.
        {"size", {0, 0, 100, 40}, [](Slider& slider) { DJTSliderConfiguration::configureWithSize(slider, {50.5, 11}); },
         {25, 10, 51, 11}, false, false},
        {"size and knobs", {0, 0, 100, 40},
         [&](Slider& slider) { DJTSliderConfiguration::configureWithSizeAndKnobImages(slider, {60, 30}, inactive, active); },
         {20, 0, 60, 30}, true, false},
        {"vertical", {0, 0, 20, 100}, [](Slider& slider) { DJTSliderConfiguration::configureVerticalWithSize(slider, {20, 100}); },
         {-40, 35, 100, 20}, true, true},
        {"vertical with knobs", {0, 0, 20, 100},
         [&](Slider& slider) { DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(slider, {20, 100}, inactive, active); },
         {-40, 35, 100, 20}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = make<Slider>(c.frame);
        c.configure(*slider);
        EXPECT_EQ(slider->transform(), c.upright ? AffineTransform::rotation(-std::numbers::pi / 2.0) : AffineTransform{});
        // The expected frames describe an unturned slider, so the rotation must go before the
        // frame is read, and it can only be checked before that.
        if (c.upright) slider->setTransform({});
        EXPECT_EQ(slider->frame(), c.expected);
        EXPECT_EQ(showsNoTrack(*slider), c.trackless);
    }
}

TEST(DJTSliderConfigurationTest, KnobImagesGoToNormalAndHighlighted)
{
    const auto inactive = Image::filled(10, 12, 0xFF00FF00);
    const auto active = Image::filled(10, 12, 0xFFFF0000);
    auto slider = make<Slider>(Rect{0, 0, 100, 40});
    DJTSliderConfiguration::configureWithKnobImages(*slider, inactive, active, true);
    EXPECT_EQ(slider->thumbImageForState(State::normal), inactive);
    EXPECT_EQ(slider->thumbImageForState(State::highlighted), active);
    // The centre stays at y = 20, so a 12-point knob puts the top at 20 - 6 = 14.
    EXPECT_EQ(slider->frame(), (Rect{0, 14, 100, 12}));

    // Without a knob image, adjusting keeps the height it has.
    auto plain = make<Slider>(Rect{0, 0, 100, 40});
    DJTSliderConfiguration::configureWithAdjustingHeightToKnobSize(*plain, true);
    EXPECT_EQ(plain->frame(), (Rect{0, 0, 100, 40}));
}

}  // namespace
