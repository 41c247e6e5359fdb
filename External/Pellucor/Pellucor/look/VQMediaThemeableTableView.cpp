/*
 * Describes the table view's class once, on first use, and lists its theme style name as a
 * property that can be read and set by key.
 */
#include "Pellucor/look/VQMediaThemeableTableView.h"

const platform::ClassInfo& VQMediaThemeableTableView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaThemeableTableView>("VQMediaThemeableTableView", platform::TableView::staticClassInfo())
                                 .property(themeStyleNameKey(), &VQMediaThemeableTableView::themeStyleName, &VQMediaThemeableTableView::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableTableView);
