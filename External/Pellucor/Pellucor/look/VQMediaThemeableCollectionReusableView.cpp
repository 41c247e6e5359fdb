/*
 * Builds the view's class description once, on first request, adding the style name to what the
 * base describes, so that the name can be set by key.
 */
#include "Pellucor/look/VQMediaThemeableCollectionReusableView.h"

const platform::ClassInfo& VQMediaThemeableCollectionReusableView::staticClassInfo()
{
    using C = VQMediaThemeableCollectionReusableView;
    static const auto info = platform::ClassInfo::describe<C>("VQMediaThemeableCollectionReusableView",
                                                              platform::CollectionReusableView::staticClassInfo())
                                 .property(themeStyleNameKey(), &C::themeStyleName, &C::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableCollectionReusableView);
