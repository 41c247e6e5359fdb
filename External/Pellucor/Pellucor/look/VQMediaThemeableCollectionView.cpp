/*
 * Adds the style name to the collection view's described properties; the description is a function
 * static, built on the first call and shared by later ones.
 */
#include "Pellucor/look/VQMediaThemeableCollectionView.h"

const platform::ClassInfo& VQMediaThemeableCollectionView::staticClassInfo()
{
    using C = VQMediaThemeableCollectionView;
    static const auto info = platform::ClassInfo::describe<C>("VQMediaThemeableCollectionView", platform::CollectionView::staticClassInfo())
                                 .property(themeStyleNameKey(), &C::themeStyleName, &C::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableCollectionView);
