/*
 * Loads the base theme and then stores ten colours of its own, with red for the highlights.
 */
#include "Classes/iOS/kit/DJTRedTheme.h"

const platform::ClassInfo& DJTRedTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTRedTheme>("DJTRedTheme", DJTTheme::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTRedTheme);

void DJTRedTheme::loadTheme()
{
    using platform::Color;
    // Comes first, so that the colours stored below are the later ones.
    DJTTheme::loadTheme();
    // Its tools and labels keep the default skin's colours; its highlights are red.
    const auto red = Color::rgb(191.0 / 255.0, 18.0 / 255.0, 56.0 / 255.0);
    // Each colour is told apart only by its place in the list, so the order must be kept; the same
    // red fills the third and fifth places.
    storeColorSets({Color::rgb(0.129, 0.141, 0.169), Color::rgb(0.188, 0.208, 0.247), red, Color::rgb(0.78, 0.071, 0.224, 0.8), red,
                    Color::rgb(0.78, 0.071, 0.224), Color::rgb(83.0 / 255.0, 90.0 / 255.0, 108.0 / 255.0),
                    Color::hsb(215.0 / 360.0, 0.9, 1.0, 1.0), Color::rgb(0.475, 0.51, 0.573), Color::rgb(0.153, 0.576, 0.988)});
}
