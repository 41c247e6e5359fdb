/*
 * Builds the view's class description on first use and adds the theme style name to it as a keyed
 * property.
 */
#include "Pellucor/look/VQMediaThemeableView.h"

const platform::ClassInfo& VQMediaThemeableView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaThemeableView>("VQMediaThemeableView", platform::View::staticClassInfo())
                                 .property(themeStyleNameKey(), &VQMediaThemeableView::themeStyleName, &VQMediaThemeableView::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableView);
