#pragma once

#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Size.h"

namespace platform {
class Image;
class Slider;
}

/// Sizes and turns the screens' plain sliders: a track-less slider that shows only its thumb
/// (optionally as high as the thumb image), sliders of a given size kept centred and raised 5
/// points, and vertical ones turned a quarter anticlockwise so their maximum is at the top.
/// Class operations only; main thread.
class DJTSliderConfiguration {
public:
    DJTSliderConfiguration() = delete;

    static void configureWithAdjustingHeightToKnobSize(platform::Slider& slider, bool adjustHeight);
    static void configureWithKnobImages(platform::Slider& slider, platform::Ref<platform::Image> inactive,
                                        platform::Ref<platform::Image> active, bool adjustHeight);
    static void configureWithSize(platform::Slider& slider, platform::Size size);
    static void configureWithSizeAndKnobImages(platform::Slider& slider, platform::Size size, platform::Ref<platform::Image> inactive,
                                               platform::Ref<platform::Image> active);
    static void configureVerticalWithSize(platform::Slider& slider, platform::Size size);
    static void configureVerticalWithSizeAndKnobImages(platform::Slider& slider, platform::Size size,
                                                       platform::Ref<platform::Image> inactive, platform::Ref<platform::Image> active);
};
