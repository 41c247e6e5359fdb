/*
 * Loads the shared theme, then stores this skin's ten colours.
 */
#include "Classes/iOS/kit/DJTDefaultTheme.h"

const platform::ClassInfo& DJTDefaultTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTDefaultTheme>("DJTDefaultTheme", DJTTheme::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTDefaultTheme);

void DJTDefaultTheme::loadTheme()
{
    using platform::Color;
    // Runs first, so that the colours stored below come last.
    DJTTheme::loadTheme();
    const auto blue = Color::hsb(215.0 / 360.0, 0.9, 1.0, 1.0);
    // Colours are passed by position, so their order must stay; the shared blue is the fifth,
    // sixth and eighth.
    storeColorSets({Color::rgb(0.129, 0.141, 0.169), Color::rgb(0.188, 0.208, 0.247), Color::rgb(0.149, 0.502, 1.0),
                    Color::rgb(0.149, 0.502, 1.0, 0.8), blue, blue, Color::rgb(83.0 / 255.0, 90.0 / 255.0, 108.0 / 255.0), blue,
                    Color::rgb(0.475, 0.51, 0.573), Color::rgb(0.153, 0.576, 0.988)});
}
