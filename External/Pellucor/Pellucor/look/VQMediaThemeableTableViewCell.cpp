#include "Pellucor/look/VQMediaThemeableTableViewCell.h"

const platform::ClassInfo& VQMediaThemeableTableViewCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaThemeableTableViewCell>("VQMediaThemeableTableViewCell", platform::TableViewCell::staticClassInfo())
                                 .property(themeStyleNameKey(), &VQMediaThemeableTableViewCell::themeStyleName, &VQMediaThemeableTableViewCell::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableTableViewCell);

void VQMediaThemeableTableViewCell::applyStyleSet(const platform::ValueDictionary& set)
{
    applyStyleSetSkippingFailures(set);
    // A set may change what the cell lays out by (its context button's picture, say): the row
    // is laid out anew on its next pass, also when its frame stays the same.
    this->setNeedsLayout();
}
