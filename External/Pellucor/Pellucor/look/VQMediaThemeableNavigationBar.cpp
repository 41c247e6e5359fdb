/*
 * Describes the bar as a plain view plus the style name, so setting that one property by key is
 * enough to start its theming.
 */
#include "Pellucor/look/VQMediaThemeableNavigationBar.h"

const platform::ClassInfo& VQMediaThemeableNavigationBar::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaThemeableNavigationBar>("VQMediaThemeableNavigationBar", platform::View::staticClassInfo())
            .property(themeStyleNameKey(), &VQMediaThemeableNavigationBar::themeStyleName, &VQMediaThemeableNavigationBar::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableNavigationBar);
