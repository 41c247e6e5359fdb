/*
 * Loads the shared theme, then stores this skin's ten colours.
 */
#include "Classes/iOS/kit/DJTGoldTheme.h"

const platform::ClassInfo& DJTGoldTheme::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTGoldTheme>("DJTGoldTheme", DJTTheme::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTGoldTheme);

void DJTGoldTheme::loadTheme()
{
    using platform::Color;
    DJTTheme::loadTheme();
    const auto crimson = Color::rgb(0.851, 0.086, 0.212);
    const auto ruby = Color::rgb(0.741, 0.09, 0.231);
    // Matched by position: crimson is the third to sixth colour, ruby the eighth and tenth.
    storeColorSets({Color::rgb(0.129, 0.114, 0.09), Color::rgb(0.18, 0.153, 0.125), crimson, crimson, crimson, crimson,
                    Color::rgb(235.0 / 255.0, 235.0 / 255.0, 235.0 / 255.0), ruby, Color::rgb(0.89, 0.89, 0.89), ruby});
}
