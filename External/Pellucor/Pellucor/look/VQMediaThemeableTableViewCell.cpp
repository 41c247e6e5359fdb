#include "Pellucor/look/VQMediaThemeableTableViewCell.h"

#include <exception>

const platform::ClassInfo& VQMediaThemeableTableViewCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaThemeableTableViewCell>("VQMediaThemeableTableViewCell", platform::TableViewCell::staticClassInfo())
                                 .property(themeStyleNameKey(), &VQMediaThemeableTableViewCell::themeStyleName, &VQMediaThemeableTableViewCell::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableTableViewCell);

void VQMediaThemeableTableViewCell::applyStyleSet(const platform::ValueDictionary& set)
{
    for (const auto& [path, value] : set) {
        try {
            applyStyleEntry(path, value);
        } catch (const std::exception&) {
            // One entry that cannot be set leaves the others.
        }
    }
}
