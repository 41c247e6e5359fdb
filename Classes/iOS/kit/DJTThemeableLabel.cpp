/*
 * Describes the label to the class system as a platform label, and adds the theme style name as a
 * property set by key.
 */
#include "Classes/iOS/kit/DJTThemeableLabel.h"

const platform::ClassInfo& DJTThemeableLabel::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTThemeableLabel>("DJTThemeableLabel", platform::Label::staticClassInfo())
                                 .property(themeStyleNameKey(), &DJTThemeableLabel::themeStyleName, &DJTThemeableLabel::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(DJTThemeableLabel);
