/*
 * Describes the plain view to the class system as a platform view, and adds the theme style name
 * as a property set by key.
 */
#include "Classes/iOS/kit/DJTThemeableView.h"

const platform::ClassInfo& DJTThemeableView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTThemeableView>("DJTThemeableView", platform::View::staticClassInfo())
                                 .property(themeStyleNameKey(), &DJTThemeableView::themeStyleName, &DJTThemeableView::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(DJTThemeableView);
