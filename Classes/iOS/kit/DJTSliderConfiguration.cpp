/*
 * Blanks the tracks, sets thumb images and reframes sliders around their centre; the combined
 * operations are built from these steps. A vertical slider is first laid out lying down, with
 * width and height swapped, and turned last, so that the frame arithmetic works on an unturned
 * slider.
 */
#include "Classes/iOS/kit/DJTSliderConfiguration.h"

#include "Platform/UI/Image.h"
#include "Platform/UI/Slider.h"

#include <cmath>
#include <numbers>

namespace {

namespace State = platform::ControlState;

// The frame of `size` around the slider's centre, `lift` points higher, in single precision.
void centre(platform::Slider& slider, platform::Size size, float lift)
{
    // The origin is rounded up and the size to the nearest point: a slider centred at x 100 and 45
    // wide starts at 77.5, which becomes 78.
    const platform::Rect frame = slider.frame();
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    slider.setFrame({std::ceil(static_cast<float>(frame.midX()) - width / 2.0f),
                     std::ceil(static_cast<float>(frame.midY()) - lift - height / 2.0f), std::round(width), std::round(height)});
}

void turnUpright(platform::Slider& slider)
{
    // With y pointing down, a negative angle turns anticlockwise, which takes the maximum from the
    // right end to the top.
    slider.setTransform(platform::AffineTransform::rotation(-std::numbers::pi / 2.0));
}

}  // namespace

void DJTSliderConfiguration::configureWithAdjustingHeightToKnobSize(platform::Slider& slider, bool adjustHeight)
{
    // One blank image serves both tracks in both states, so only the thumb is left to see.
    const platform::Ref<platform::Image> empty = platform::make<platform::Image>();
    for (const std::uint64_t state : {State::normal, State::highlighted}) {
        slider.setMinimumTrackImage(empty, state);
        slider.setMaximumTrackImage(empty, state);
    }
    if (!adjustHeight) return;
    const platform::Ref<platform::Image> thumb = slider.thumbImageForState(State::normal);
    // A thumb 30 high in a frame from y 78 to 122 gives a frame from 85 to 115. Without a thumb
    // image the present height is used.
    const double height = thumb ? thumb->size().height : slider.frame().height;
    centre(slider, {slider.frame().width, height}, 0.0f);
}

void DJTSliderConfiguration::configureWithKnobImages(platform::Slider& slider, platform::Ref<platform::Image> inactive,
                                                     platform::Ref<platform::Image> active, bool adjustHeight)
{
    slider.setThumbImage(std::move(inactive), State::normal);
    slider.setThumbImage(std::move(active), State::highlighted);
    // Follows the thumb images because the height step reads the normal one.
    configureWithAdjustingHeightToKnobSize(slider, adjustHeight);
}

void DJTSliderConfiguration::configureWithSize(platform::Slider& slider, platform::Size size)
{
    // The lift counts from the present centre, so a second call raises the slider by 5 more
    // points.
    centre(slider, size, 5.0f);
}

void DJTSliderConfiguration::configureWithSizeAndKnobImages(platform::Slider& slider, platform::Size size,
                                                            platform::Ref<platform::Image> inactive, platform::Ref<platform::Image> active)
{
    // The height is not fitted to the thumb, since the size given sets it next.
    configureWithKnobImages(slider, std::move(inactive), std::move(active), false);
    configureWithSize(slider, size);
}

void DJTSliderConfiguration::configureVerticalWithSize(platform::Slider& slider, platform::Size size)
{
    configureWithAdjustingHeightToKnobSize(slider, false);
    // For a slider 40 wide and 200 high the frame is made 200 by 40, and the quarter turn stands
    // it up.
    configureWithSize(slider, {size.height, size.width});
    turnUpright(slider);
}

void DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(platform::Slider& slider, platform::Size size,
                                                                    platform::Ref<platform::Image> inactive,
                                                                    platform::Ref<platform::Image> active)
{
    configureWithSizeAndKnobImages(slider, {size.height, size.width}, std::move(inactive), std::move(active));
    turnUpright(slider);
}
