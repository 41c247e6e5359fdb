/*
 * Describes the cell on first request as its platform base plus the style name, whose setter
 * applies the theme's set when the name changes.
 */
#include "Pellucor/look/VQMediaThemeableCollectionViewCell.h"

const platform::ClassInfo& VQMediaThemeableCollectionViewCell::staticClassInfo()
{
    using C = VQMediaThemeableCollectionViewCell;
    static const auto info = platform::ClassInfo::describe<C>("VQMediaThemeableCollectionViewCell", platform::CollectionViewCell::staticClassInfo())
                                 .property(themeStyleNameKey(), &C::themeStyleName, &C::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableCollectionViewCell);
