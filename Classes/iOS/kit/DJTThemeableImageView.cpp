/*
 * Describes and registers the image view class with themeStyleName as a property set by key; the
 * styling itself comes from the DJTThemeable template.
 */
#include "Classes/iOS/kit/DJTThemeableImageView.h"

const platform::ClassInfo& DJTThemeableImageView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTThemeableImageView>("DJTThemeableImageView", platform::ImageView::staticClassInfo())
                                 .property(themeStyleNameKey(), &DJTThemeableImageView::themeStyleName, &DJTThemeableImageView::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(DJTThemeableImageView);
