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
}
